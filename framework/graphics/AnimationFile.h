// Animation files: a sprite sheet described as a list of frames (rectangle,
// registration point, optional 2D transform, opacity, named anchors) plus the
// Lua text that plays them. Two formats are read into the same record: XML
// (".xml", through TXmlNode) and the packed ".anm" records.
//
// ".anm" layout (integers int32 and floats IEEE single, both little-endian;
// a string is an int32 length n and n bytes, n <= 0 the empty string, a zero
// byte among the n ending the text):
//   "ANIM", int32 (unused), int32 version, string sequence, string source,
//   "IMGN", int32 regx, regy, width, height, [version 1: 4 floats unused],
//   string image, string mask,
//   "FRMS", int32 count, per frame: int32 regx, regy, x, y, w, h,
//   [version > 1: float alpha], 6 floats transform, string name,
//   int32 anchor count, per anchor: int32 x, y, string name,
//   optionally "SCRP" and a string, the script.
// A count or length that is negative where a count is meant, or that needs
// more bytes than are left, fails the read before anything is allocated, as
// does a frame count above kMaxAnimationFrames.
//
// Without a script in the file the record gets MakeDefaultAnimationScript.
#ifndef VELM_FRAMEWORK_GRAPHICS_ANIMATIONFILE_H
#define VELM_FRAMEWORK_GRAPHICS_ANIMATIONFILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/str.h"

class TXmlNode;

// Most frames one animation may have; a file with more fails to read (the
// sheets the tools make hold a few dozen).
const int32_t kMaxAnimationFrames = 10000;

// The first transform number of a frame without a transform.
const float kNoFrameTransform = -10000000.0f;

struct TAnimationAnchor {
    str name;
    int32_t x = 0, y = 0;
};

struct TAnimationFrame {
    str name;
    // The frame's rectangle in the sheet, in pixels.
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The point of the frame (from its top-left) placed at the drawing
    // position.
    int32_t regX = 0, regY = 0;
    std::vector<TAnimationAnchor> anchors;
    // a, b, c, d, e, f: the matrix with rows (a, b, 0), (c, d, 0), (e, f, 1);
    // a == kNoFrameTransform: none.
    float transform[6] = {kNoFrameTransform, 0, 0, 0, 0, 0};
    float alpha = 1.0f;

    bool HasTransform() const { return transform[0] != kNoFrameTransform; }
};

struct TAnimationRecord {
    str sequenceName;
    // A file pattern noted by the tool that made the file.
    str source;
    // The name the animated texture was asked for with.
    str fileName;
    str imageName;
    str maskName;
    // The folder of the file that was read, with its trailing separator.
    str folder;
    str script;
    // The widest frame width and the tallest frame height.
    int32_t maxWidth = 0, maxHeight = 0;
    // The sheet's registration point and size, as the file gives them.
    int32_t sheetRegX = 0, sheetRegY = 0, sheetWidth = 0, sheetHeight = 0;
    std::vector<TAnimationFrame> frames;

    int32_t GetFrameCount() const { return static_cast<int32_t>(frames.size()); }
};

// "function DoAnim()\n    delay(60);\n    frames{1,2,...,count};\nend\n"; the
// frames line only with at least one frame.
str MakeDefaultAnimationScript(int32_t frameCount);

// Reads the "sequence" element under document (a parsed document's root).
// A missing "sequence", or more than kMaxAnimationFrames frames, fails at
// once; a missing "img" or "framelist", or a
// framelist without frames, makes the result false after the rest is read.
bool ReadAnimationXml(const TXmlNode& document, TAnimationRecord& out);

// Reads a whole ".anm" image of size bytes. false on a wrong block tag, a bad
// count or length, or bytes running out.
bool ReadAnimationAnm(const uint8_t* data, size_t size, TAnimationRecord& out);

// Finds the file (name, else name + ".xml", else name + ".anm", through the
// file layer), reads it by the extension its name holds (".xml" or ".anm",
// any case), then sets the folder from the file name found.
bool ReadAnimationFile(str name, TAnimationRecord& out);

#endif  // VELM_FRAMEWORK_GRAPHICS_ANIMATIONFILE_H
