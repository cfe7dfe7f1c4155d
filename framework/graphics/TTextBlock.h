// TTextBlock: a piece of marked-up text (TTextLayoutState.h) laid out into a
// box and drawn glyph by glyph through the application's vector drawer, on
// the screen or into a texture.
//
// The layout breaks the text into lines of runs (a stretch of one line in
// one font and style), measuring in quarter pixels with the metrics of the
// fonts of the font cache: it wraps at the last space before the box's
// width (or before the character that overflows), ends lines at newlines,
// "br" tags and alignment tags, switches to the fallback font
// "fonts/default.mvec" for characters the style's font lacks, and places
// the lines horizontally (option 1 centre, 2 right) and vertically
// (4 centre, 8 bottom). Line geometry is in pixels.
//
// The block is laid out at creation and at every text or rotation change;
// drawing never changes the layout. Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTBLOCK_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTBLOCK_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/graphics/TTextLayoutState.h"

class TTexture;
class TVecFont;

// Layout options.
enum : int32_t {
    kTextCentre = 1,
    kTextRight = 2,
    kTextMiddle = 4,
    kTextBottom = 8
};

struct TTextRun {
    TVecFont* font = nullptr;
    // Quarter pixels per glyph unit: 0.8 x size x 4 / (ascent + descent).
    float scale = 0.0f;
    int32_t size = 0;
    // Quarter pixels from the line top: (top margin + ascent) x scale.
    int32_t baseline = 0;
    // The style's own font while the run is drawn with the fallback font.
    TVecFont* requestedFont = nullptr;
    TVec4 colour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool caret = false;
    // Byte indices of the first and last character (end -2 while open).
    int32_t start = 0;
    int32_t end = -2;
    // Pen at the run's start and end, pixels.
    int32_t startX = 0;
    int32_t endX = 0;
    str linkId;
    TVec4 linkColour;
    float outlineSize = 0.0f;
    TVec4 outlineColour;
    // Quarter pixels from the line start; 0 for none.
    int32_t tabStop = 0;
};

struct TTextLine {
    int32_t height = 0;    // pixels: the largest run size plus the line's pad
    int32_t baseline = 0;  // quarter pixels below the line top
    int32_t x = 0;         // pixels; the line starts at x + dx
    float dx = 0.0f;
    std::vector<TTextRun> runs;
};

class TTextBlock {
public:
    // A block with the text laid out; an empty face is "__DEFAULT".
    static TTextBlock* Create(str text, int32_t width, int32_t height, int32_t option, str face,
                              int32_t size, const TVec4& colour);
    // Destroys block (null allowed).
    static void Delete(TTextBlock* block);

    // Stores the text and lays out again when it differs from the current.
    void SetText(str text);
    const str& GetText() const { return mText; }
    // Rotation of the drawn text about (pivotX, pivotY) in box coordinates;
    // lays out again.
    void SetRotation(float degrees, int32_t pivotX, int32_t pivotY);

    int32_t GetLineCount() const { return static_cast<int32_t>(mLines.size()); }
    // The scroll position that shows the end of the text (0 when all fits).
    int32_t GetScrollLimit(float scale, int32_t spacing) const;
    int32_t GetLinesInHeight(float scale, int32_t spacing) const {
        return GetScrollLimit(scale, spacing);
    }
    // Draws the lines into box: with a target in software into it, else on
    // the screen inside the open frame and 2D section (box relative to the
    // renderer's viewport). spacing is extra pixels between lines; the text
    // colour is multiplied by alpha. A negative scale draws nothing.
    void Draw(const TRect& box, float scale, int32_t spacing, float alpha,
              std::shared_ptr<TTexture> target);

    // The link id under point (box coordinates), empty when none.
    str GetLinkAt(const TPoint& point, int32_t spacing) const;
    void GetLinkAt(str& out, const TPoint& point, int32_t padding) const {
        out = GetLinkAt(point, padding);
    }
    // Hover link = the link under point, or none for null; true when it
    // changed. Runs of the hovered link draw in their link colour.
    bool SetHoverLink(const TPoint* point, int32_t spacing);
    str GetHoverLink() const { return mHoverLink; }
    // The rectangle covered by the laid-out runs (box coordinates).
    void GetTightBounds(TRect& out) const;

    // Index of the first line drawn; its fraction moves the text up.
    void SetScroll(float scroll) { mScroll = scroll; }
    float GetScroll() const { return mScroll; }

    // --- the layout, for the text windows and tests ---------------------------
    const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return mLines; }
    int32_t GetTotalHeight() const { return mTotalHeight; }
    int32_t GetAnchorY() const { return mAnchorY; }
    float GetVerticalOffset() const { return mVerticalOffset; }
    // Layout passes run so far.
    uint32_t GetLayoutCount() const { return mLayouts; }

private:
    TTextBlock(int32_t width, int32_t height, int32_t option, str face, int32_t size,
               const TVec4& colour);
    TTextBlock(const TTextBlock&) = delete;
    TTextBlock& operator=(const TTextBlock&) = delete;

    void Layout();

    str mText;
    TTextLayoutState mState;
    int32_t mAnchorY;
    int32_t mTotalHeight;
    int32_t mWidth;
    int32_t mHeight;
    float mCos;
    float mSin;
    int32_t mPivotX;
    int32_t mPivotY;
    std::vector<std::shared_ptr<TTextLine>> mLines;
    str mFace;
    int32_t mSize;
    TVec4 mColour;
    float mScroll;
    float mVerticalOffset;
    str mHoverLink;
    int32_t mOption;
    uint32_t mLayouts;
};

// v + 0.5 (v - 0.5 below zero) truncated toward zero, kept in int32.
int32_t TextNearest(float v);

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTBLOCK_H
