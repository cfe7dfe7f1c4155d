// The text mark-up interpreter: the layout offers each position of a text to
// TTextLayoutState::ParseTag; a complete tag is consumed there and changes
// the layout state (style stack, bold/italic/underline, link, outline,
// alignment stack) or reports a line break, extra space, a caret or a tab
// stop; anything else is a character, decoded with DecodeUtf8.
//
// Tags, tested in this order as prefixes of the tag name (so "big" is bold,
// "image" italic, "abbr" a link): br [pad], /p, a [id] [color], /a, b, /b,
// i, /i, u, /u, cursor, center, /center, left, /left, right, /right,
// font [size] [color] [face], /font, outline [color] [size], /outline,
// tab [pos]; any other tag is consumed and ignored. A "<" without a ">" is
// text. Tag and attribute names are case-insensitive; values keep their case
// up to their first space; values must be quoted.
//
// Both stacks hold 32 entries; their depths keep counting beyond that (so
// closing tags stay balanced) while reads use entry min(depth, 31) and
// writes beyond the last entry are skipped.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTLAYOUTSTATE_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTLAYOUTSTATE_H

#include <cstdint>

#include "framework/core/TVec.h"
#include "framework/core/str.h"

// Entries of the style and alignment stacks.
const int32_t kTextStackSize = 32;
// Characters of a tag kept for matching ("<", name, attributes, ">").
const int32_t kTextTagBufferSize = 128;
// Style size when constructed, and the outline size of an outline tag
// without a size.
const int32_t kTextDefaultSize = 16;
const float kTextDefaultOutline = 2.0f;
// Alignments on the stack; entry 0 is the block's own.
const int32_t kAlignBlock = -1;
const int32_t kAlignLeft = 0;
const int32_t kAlignCentre = 1;
const int32_t kAlignRight = 2;

struct TFontStyle {
    str face;
    int32_t size = kTextDefaultSize;
    TVec4 colour;
    TFontStyle& operator=(const TFontStyle& other) = default;
};

class TTextLayoutState {
public:
    TTextLayoutState();

    // Style depth 0; flags off; alignment depth 0 with entry 0 = -1; link,
    // link colour and outline cleared. The style entries stay.
    void Reset();

    // text points at the current position. False when it does not start a
    // complete tag. On true, consumed is the length of the tag; lineBreak,
    // cursor and alignChanged are only ever set to true and pad to a value;
    // tabPos is set to 0 first and to a tab stop in quarter pixels.
    bool ParseTag(const char* text, uint32_t& consumed, bool& lineBreak, uint32_t& pad,
                  bool& cursor, bool& alignChanged, int32_t& tabPos);

    // The current style and alignment (entry min(depth, 31)).
    const TFontStyle& GetStyle() const { return mStyles[ReadIndex(mStyleDepth)]; }
    int32_t GetAlignment() const { return mAlign[ReadIndex(mAlignDepth)]; }
    // Entry i of the style stack (0..31), for the layout's entry 0.
    TFontStyle& StyleEntry(int32_t i) { return mStyles[ReadIndex(i)]; }
    int32_t GetStyleDepth() const { return mStyleDepth; }
    int32_t GetAlignDepth() const { return mAlignDepth; }

    bool IsBold() const { return mBold; }
    bool IsItalic() const { return mItalic; }
    bool IsUnderline() const { return mUnderline; }
    str GetLinkId() const { return mLinkId; }
    const TVec4& GetLinkColour() const { return mLinkColour; }
    float GetOutlineSize() const { return mOutlineSize; }
    const TVec4& GetOutlineColour() const { return mOutlineColour; }

private:
    static int32_t ReadIndex(int32_t depth) {
        return depth < 0 ? 0 : depth < kTextStackSize ? depth : kTextStackSize - 1;
    }
    void PushAlignment(int32_t alignment);
    void PopAlignment();
    void PushFont(const char* tag);

    TFontStyle mStyles[kTextStackSize];
    int32_t mStyleDepth;
    bool mBold;
    bool mItalic;
    bool mUnderline;
    int32_t mAlign[kTextStackSize];
    int32_t mAlignDepth;
    str mLinkId;
    TVec4 mLinkColour;
    float mOutlineSize;
    TVec4 mOutlineColour;
};

// Decodes the UTF-8 sequence at text[index] and leaves index on its last
// byte. The top two bits of continuation bytes are not checked; a sequence
// cut off by the terminating zero gives its first byte alone.
uint32_t DecodeUtf8(const char* text, uint32_t& index);
// Each component / 255.
void ColourFromBytes(TVec4& out, uint32_t r, uint32_t g, uint32_t b, uint32_t a);

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTLAYOUTSTATE_H
