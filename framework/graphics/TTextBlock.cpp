/*
 * Turns a string with mark-up into lines of runs and draws them through the host's vector drawer.
 * Layout runs a LayoutPass over the text, which cuts each line into runs of one style and font and
 * wraps at the block's width. The runs hold byte ranges into mText, so text and lines must change
 * together. Draw, GetLinkAt and GetTightBounds then read those lines without laying out again. Pen
 * positions are quarter pixels; line and run positions are pixels, while baselines and tab stops
 * stay in quarters.
 */
#include "framework/graphics/TTextBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TVecFont.h"

namespace {

const float kPi = 3.14159265358979f;
// A rotation this close to none is none.
const float kRotationSnap = 0.0001f;
// Bold stroke width per pixel of the run's size.
const float kBoldWidth = 0.0125f;
// Scan work one text draw may take per pixel of its target: a screen of
// text rasterises a small part of it (glyphs are cached), while mark-up
// that strokes every glyph across the whole target stops there.
const int64_t kTextWorkPerPixel = 64;
// The caret is this many glyph units wide; the underline lies this far
// (quarter pixels) below the baseline.
const int16_t kCaretWidth = 3;
const int16_t kUnderlineTop = 8;
const int16_t kUnderlineBottom = 11;
const int32_t kCoordinateSteps = 128;
const uint32_t kNewline = 10;
const uint32_t kBackslash = '\\';
const uint32_t kSpace = ' ';
const char kFontMissing[] = "ERROR: FONT missing in text when attempting to render string %s.";

// Quarter pixels per glyph unit for a style size in font.
float RunScale(const TVecFont* font, int32_t size) {
    // A missing font or one without height gives 0, so nothing divides by zero. With a glyph
    // fraction of 1, size 20 and 80 units of ascent plus descent give 20 * 4 / 80 = 1 quarter
    // pixel per unit.
    if (!font) return 0.0f;
    const float units = font->GetAscent() + font->GetDescent();
    return units > 0 ? TVecFont::GetGlyphFraction() * size * 4 / units : 0.0f;
}

// A sum or difference of int values, taken in 64 bits and held to the int
// range: mark-up may give sizes and outlines at the ends of the range.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// NaN gives 0, and other values are first held to the largest floats inside the int range, because
// casting a float outside it is undefined.
int32_t TruncateToInt(float v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::max(-2147483520.0f, std::min(2147483520.0f, v)));
}

// The character at index (a backslash takes the next one literally); index
// ends on its last byte.
uint32_t NextCharacter(const char* text, uint32_t length, uint32_t& index) {
    uint32_t code = DecodeUtf8(text, index);
    // A backslash as the last byte has nothing to escape and is returned as itself.
    if (code == kBackslash && index + 1 < length) {
        ++index;
        code = DecodeUtf8(text, index);
    }
    return code;
}

// A filled rectangle in byte code (the caret and the underline).
struct RectangleCode {
    // Two header bytes, five points of one opcode and two 16-bit coordinates each, and the end
    // mark: 28 bytes. The fifth point repeats the first and closes the outline.
    uint8_t code[2 + 5 * 5 + 1];
    RectangleCode(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        uint8_t* p = code;
        *p++ = kVecOpFillA;
        *p++ = 1;
        const int32_t xs[5] = {x0, x1, x1, x0, x0};
        const int32_t ys[5] = {y0, y0, y1, y1, y0};
        for (int i = 0; i < 5; ++i) {
            *p++ = i == 0 ? kVecOpMove : kVecOpLine;
            p = Put(p, xs[i]);
            p = Put(p, ys[i]);
        }
        *p = kVecOpEnd;
    }
    // Writes units as fixed point, low byte first, and returns the next free byte. 3 becomes 3 *
    // 128 = 384, stored as 0x80, 0x01; results outside 16 bits are clamped, so 256 and above store
    // 32767.
    static uint8_t* Put(uint8_t* p, int32_t units) {
        const int64_t v = std::max<int64_t>(INT16_MIN, std::min<int64_t>(INT16_MAX,
                                            static_cast<int64_t>(units) * kCoordinateSteps));
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        return p + 2;
    }
    const uint8_t* End() const { return code + sizeof(code); }
};

}  // namespace

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t TextNearest(float v) { return TruncateToInt(v < 0 ? v - 0.5f : v + 0.5f); }

// --- layout ----------------------------------------------------------------------

namespace {

// One layout pass over a block's text.
class LayoutPass {
public:
    // One pass serves all lines of a text: the mark-up state, the fallback choice and the
    // alignment override carry over from one Line call to the next, while the per-line fields are
    // reset there.
    LayoutPass(const char* text, uint32_t length, int32_t width, TTextLayoutState& state)
        : mText(text), mLength(length), mWidth(width), mState(state), mHost(GetTextDrawHost()) {
        mCache = mHost->GetFontCache();
        mFallback = mCache ? mCache->GetFont(str(kFallbackFontFile)) : nullptr;
        mLegacyWrap = mHost->IsLegacyLineWrap();
    }

    // Lays out one line from pos; pos ends where the next line starts.
    std::shared_ptr<TTextLine> Line(uint32_t& pos, int32_t option);

private:
    TTextRun NewRun(uint32_t pos) const;
    // Fills run from pos; returns when the run has ended.
    void FillRun(TTextRun& run, uint32_t& pos);
    // Measures one character, or closes the run before it when the line or the font changes. pos
    // stays on a character that the next run must read again.
    void Character(TTextRun& run, uint32_t& pos);
    // Takes the character from charPos to last that overflows the width; before is mX without it.
    void WrapAtWidth(TTextRun& run, uint32_t& pos, uint32_t charPos, uint32_t last, float before);
    void FinishRun(TTextRun& run, TTextLine& line);

    const char* mText;
    uint32_t mLength;
    int32_t mWidth;
    TTextLayoutState& mState;
    TTextDrawHost* mHost;
    TFontCache* mCache;
    TVecFont* mFallback;
    bool mLegacyWrap;
    // Set when the style's font lacks a glyph that the fallback has, cleared when the style's font
    // can draw again.
    bool mUseFallback = false;
    // Alignment set by mark-up; -1 while the block's own option applies.
    int32_t mOverride = -1;

    // Per line.
    TTextLine* mLine = nullptr;
    uint32_t mLineStart = 0;
    float mX = 0;
    // Zero or negative: how far the next glyph moves back when the last one's ink reaches past its
    // advance.
    float mPending = 0;
    bool mFirstGlyph = true;
    bool mFirstCharacter = true;
    uint32_t mFirstCharPos = 0;
    // Quarter pixels that put the left edge of the first glyph's ink one pixel into the line.
    float mFirstShift = 0;
    // Outline widths of the first and the latest glyph; the width test leaves room for both.
    float mStartOutline = 0;
    float mCurrentOutline = 0;
    // Position and state at the last space, restored when the line wraps there. An mSpaceX of 0
    // means no usable space, so a space at the very start of a line does not count.
    float mSpaceX = 0;
    uint32_t mSpaceIndex = 0;
    TTextLayoutState mSpaceState;
    bool mSpaceFallback = false;
    int32_t mExtra = 0;
    bool mPreviousItalic = false;
    bool mLineDone = false;
    bool mAlignChanged = false;
    bool mLineBreak = false;
    uint32_t mPad = 0;
    float mItalicShift = 0;
    // Characters, carets and line breaks in the current run.
    int32_t mCount = 0;
    // Set when WrapAtWidth has already finished or dropped the current run, so Line must not
    // finish it again.
    bool mWrapped = false;
};

// The most pixels a line break's "pad" adds below its line: keeps line and
// block heights far inside the int range whatever the mark-up says.
constexpr uint32_t kMaxLinePad = 4096;

std::shared_ptr<TTextLine> LayoutPass::Line(uint32_t& pos, int32_t option) {
    std::shared_ptr<TTextLine> line = std::make_shared<TTextLine>();
    mLine = line.get();
    mLineStart = pos;
    mX = mPending = mFirstShift = mStartOutline = mCurrentOutline = mSpaceX = 0;
    mFirstGlyph = mFirstCharacter = true;
    mSpaceIndex = pos;
    mExtra = 0;
    mPreviousItalic = mLineDone = mAlignChanged = mLineBreak = mWrapped = false;
    mPad = 0;
    while (pos < mLength && !mLineDone) {
        TTextRun run = NewRun(pos);
        FillRun(run, pos);
        if (mWrapped) break;  // the wrap finished the line's runs
        FinishRun(run, *line);
    }
    line->height = static_cast<int32_t>(
        std::min<int64_t>(int64_t(line->height) + mExtra, INT32_MAX));
    // The anchor x stays fixed while Draw multiplies dx by the scale, so zoomed text grows from
    // its alignment point. A 60 pixel line centred in 200 gets x = 100 and dx = -30, before the
    // small shift added below.
    const int32_t lineW = TextNearest(mX) / 4;
    const int32_t a = mOverride != -1 ? mOverride : option;
    if (a & kTextCentre) {
        line->x = mWidth / 2;
        line->dx = -lineW / 2.0f;
    } else if (a & kTextRight) {
        line->x = Saturate(int64_t(mWidth) - TextNearest(mCurrentOutline) - 1);
        line->dx = static_cast<float>(-lineW);
    } else {
        line->x = TextNearest(mStartOutline);
        line->dx = 0;
    }
    line->dx += mFirstShift / 4 + 0.5f;
    // Taken over only now, so the line that holds the alignment tag keeps the old alignment and
    // the next one gets the new.
    if (mAlignChanged) mOverride = mState.GetAlignment();
    return line;
}

// Copies the current style into the run, so later tags cannot change it. In fallback mode the
// style's own font goes to requestedFont, which lets Character notice the first glyph that font
// can draw again.
TTextRun LayoutPass::NewRun(uint32_t pos) const {
    TTextRun run;
    const TFontStyle& style = mState.GetStyle();
    TVecFont* font = mCache ? mCache->GetFont(style.face.IsEmpty() ? str(kDefaultFontName) : style.face)
                            : nullptr;
    if (mUseFallback) {
        run.requestedFont = font;
        font = mFallback;
    }
    run.font = font;
    run.scale = RunScale(font, style.size);
    run.size = style.size;
    run.baseline = font ? TruncateToInt((font->GetMargin(true) + font->GetAscent()) * run.scale) : 0;
    run.colour = style.colour;
    run.bold = mState.IsBold();
    run.italic = mState.IsItalic();
    run.underline = mState.IsUnderline();
    run.linkId = mState.GetLinkId();
    run.linkColour = mState.GetLinkColour();
    run.outlineSize = mState.GetOutlineSize();
    run.outlineColour = mState.GetOutlineColour();
    run.start = static_cast<int32_t>(pos);
    run.startX = TextNearest(mX) / 4;
    return run;
}

// Reads tags and characters until something closes the run. An end of -2 marks an open run; a real
// end is the last byte included, so an empty run has end = start - 1.
void LayoutPass::FillRun(TTextRun& run, uint32_t& pos) {
    mItalicShift = 0;
    if (run.italic != mPreviousItalic && run.font) {
        // Makes room where upright and slanted text meet: a third of the descent when entering
        // italic, a third of the ascent when leaving it. Draw applies the same rule to its pen.
        mItalicShift = run.scale / 3 *
                       (mPreviousItalic ? run.font->GetAscent() : run.font->GetDescent());
        mX += mItalicShift;
    }
    mPreviousItalic = run.italic;
    mCount = 0;
    while (run.end == -2 && pos < mLength) {
        uint32_t consumed = 0;
        bool cursor = false;
        int32_t tab = 0;
        bool breakBefore = mLineBreak;
        bool alignBefore = mAlignChanged;
        // ParseTag changes mState at once, so the run is closed before the tag and the next run
        // starts with the new style.
        if (mState.ParseTag(mText + pos, consumed, mLineBreak, mPad, cursor, mAlignChanged, tab)) {
            if (cursor) {
                mX -= mItalicShift;
                mItalicShift = 0;
                ++mCount;
            }
            const bool lineBreak = mLineBreak && !breakBefore;
            if (lineBreak) {
                // Counted so that a break on an otherwise empty line still gives it the height of
                // the style's size.
                ++mCount;
                mExtra = static_cast<int32_t>(std::min<uint32_t>(mPad, kMaxLinePad));
                mLineDone = true;  // a line break ends its line
            }
            run.end = static_cast<int32_t>(pos) - 1;
            run.caret = cursor;
            pos += consumed;
            if (mAlignChanged && !alignBefore) mLineDone = true;
            if (tab != 0) {
                // A tab stop is a position from the line's start, not a distance, so mX is set
                // rather than advanced.
                mX = static_cast<float>(tab);
                run.tabStop = tab;
            }
            return;
        }
        Character(run, pos);
        if (mWrapped) return;
    }
    if (run.end == -2) run.end = static_cast<int32_t>(mLength) - 1;
}

void LayoutPass::Character(TTextRun& run, uint32_t& pos) {
    const uint32_t charPos = pos;
    uint32_t last = pos;
    const uint32_t code = NextCharacter(mText, mLength, last);
    ++mCount;
    if (code == kNewline) {
        // The newline belongs to no run, but it was counted, so an empty line keeps its height.
        run.end = static_cast<int32_t>(charPos) - 1;
        mLineDone = true;
        pos = last + 1;
        return;
    }
    if (code == kSpace) {
        // Saved before the space is measured, so a wrap here leaves the space out of the line's
        // width.
        mSpaceIndex = charPos;
        mSpaceX = mX;
        mSpaceState = mState;
        mSpaceFallback = mUseFallback;
    }
    const float before = mX;
    TVecFont* font = run.font;
    if (!font) {
        mHost->Trace(str::Format(kFontMissing, mText).CStr());
    } else if (run.requestedFont && run.requestedFont->FindGlyph(code) >= 0) {
        run.end = static_cast<int32_t>(charPos) - 1;  // back to the style's font
        mUseFallback = false;
        --mCount;
        return;
    } else {
        const int32_t g = font->FindGlyph(code);
        if (g < 0) {
            // Switches only when the fallback has the glyph. A character that both fonts lack is
            // passed over without width, so the layout cannot flip between the fonts forever.
            if (mFallback && font != mFallback && mFallback->FindGlyph(code) >= 0) {
                run.end = static_cast<int32_t>(charPos) - 1;
                mUseFallback = true;
                --mCount;
                return;
            }
        } else {
            mX += mPending;
            const float a = font->GetAdvance(g);
            const float r = font->GetRightExtent(g);
            // The line's edge must cover the ink, not just the advance. With advance 10, right
            // extent 12 and scale 2, mX grows by 24 and mPending becomes -4, so the next glyph
            // still starts at 20.
            if (a < r) {
                mX += r * run.scale;
                mPending = (a - r) * run.scale;
            } else {
                mX += a * run.scale;
                mPending = 0;
            }
            if (mFirstGlyph) {
                mFirstShift = 4 - font->GetLeftExtent(g) * run.scale;
                mX += mFirstShift;
                mStartOutline = run.outlineSize;
                mFirstGlyph = false;
            }
            mCurrentOutline = run.outlineSize;
        }
    }
    if (mFirstCharacter) {
        mFirstCharPos = charPos;
        mFirstCharacter = false;
    }
    // In quarter pixels, the glyphs, both outlines and one spare pixel must fit. With width 100
    // and no outline, mX may reach about 396, which is 99 pixels.
    if (TextNearest(((mStartOutline + 1) + mCurrentOutline) * 4 + mX) >
        static_cast<int64_t>(mWidth) * 4) {
        WrapAtWidth(run, pos, charPos, last, before);
        return;
    }
    if (last + 1 >= mLength) run.end = static_cast<int32_t>(last);
    pos = last + 1;
}

// Ends the line at the last usable space, else at the overflowing character. When "ab cd"
// overflows at d, bytes 0 to 1 stay, the next line starts at byte 3 and the space is in neither.
void LayoutPass::WrapAtWidth(TTextRun& run, uint32_t& pos, uint32_t charPos, uint32_t last,
                             float before) {
    mLineDone = true;
    if (mSpaceX == 0) {
        // No space to break at: the overflowing character starts the next
        // line, unless it is the line's first or the legacy wrap keeps it.
        const bool keep = charPos == mFirstCharPos || mLegacyWrap;
        // Keeping a line's first character guarantees progress: with width 0, pos would otherwise
        // never move and Layout would not end.
        if (keep) {
            run.end = static_cast<int32_t>(last);
            pos = last + 1;
        } else {
            run.end = static_cast<int32_t>(charPos) - 1;
            mX = before;
            pos = charPos;
        }
        return;
    }
    // Break at the last space: what follows it goes to the next line, with
    // the mark-up state it had there.
    mX = mSpaceX;
    mState = mSpaceState;
    mUseFallback = mSpaceFallback;
    const int32_t space = static_cast<int32_t>(mSpaceIndex);
    std::vector<TTextRun>& runs = mLine->runs;
    // Runs that began after the space are read again by the next line, tags included.
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [space](const TTextRun& r) { return r.start > space; }),
               runs.end());
    // Cuts the run that holds the space, the current one included while its end is still -2.
    auto truncate = [&](TTextRun& r) {
        if (r.start <= space && (r.end == -2 || r.end >= space)) {
            r.end = space - 1;
            r.endX = TextNearest(mX) / 4;
        }
    };
    for (TTextRun& r : runs) truncate(r);
    if (run.start <= space) {
        truncate(run);
        FinishRun(run, *mLine);
    }
    // An erased run may have been the tallest, so both maxima are taken again from the runs that
    // stay.
    mLine->height = 0;
    mLine->baseline = 0;
    for (const TTextRun& r : runs) {
        mLine->height = std::max(mLine->height, r.size);
        mLine->baseline = std::max(mLine->baseline, r.baseline);
    }
    pos = mSpaceIndex + 1;
    mWrapped = true;
}

void LayoutPass::FinishRun(TTextRun& run, TTextLine& line) {
    run.endX = TextNearest(mX) / 4;
    // A run without content, such as one between two adjacent tags, must not make the line taller.
    if (mCount == 0) {
        run.size = 0;
        run.baseline = 0;
    }
    line.height = std::max(line.height, run.size);
    line.baseline = std::max(line.baseline, run.baseline);
    line.runs.push_back(run);
}

}  // namespace

// --- the block ---------------------------------------------------------------------

TTextBlock::TTextBlock(int32_t width, int32_t height, int32_t option, str face, int32_t size,
                       const TVec4& colour)
    : mAnchorY(0), mTotalHeight(0), mWidth(width), mHeight(height), mCos(1), mSin(0), mPivotX(0),
      mPivotY(0), mFace(face.IsEmpty() ? str(kDefaultFontName) : face), mSize(size),
      mColour(colour), mScroll(0), mVerticalOffset(0), mOption(option), mLayouts(0) {}

// The caller owns the block and gives it back through Delete.
TTextBlock* TTextBlock::Create(str text, int32_t width, int32_t height, int32_t option, str face,
                               int32_t size, const TVec4& colour) {
    TTextBlock* block = new TTextBlock(width, height, option, face, size, colour);
    block->mText = text;
    // Laid out also when the text is empty: the vertical placement counts.
    block->Layout();
    return block;
}

void TTextBlock::Delete(TTextBlock* block) { delete block; }

void TTextBlock::SetText(str text) {
    if (text == mText) return;
    mText = text;
    Layout();
}

void TTextBlock::SetRotation(float degrees, int32_t pivotX, int32_t pivotY) {
    const float radians = degrees * kPi / 180;
    mCos = std::cos(radians);
    mSin = std::sin(radians);
    // Full turns come out of the float maths slightly off; snapping them lets Draw skip turning
    // each run's origin.
    if (std::fabs(mCos - 1) < kRotationSnap && std::fabs(mSin) < kRotationSnap) {
        mCos = 1;
        mSin = 0;
    }
    mPivotX = pivotX;
    mPivotY = pivotY;
    Layout();
}

void TTextBlock::Layout() {
    ++mLayouts;
    mLines.clear();
    // The pass reads this state from its first run on, so the reset and the base style must come
    // before it.
    mState.Reset();
    TFontStyle& base = mState.StyleEntry(0);
    base.face = mFace;
    base.size = mSize;
    base.colour = mColour;
    const uint32_t length = static_cast<uint32_t>(mText.Length());
    LayoutPass pass(mText.CStr(), length, mWidth, mState);
    // Summed in 64 bits, since many tall lines could overflow an int.
    int64_t sum = 0;
    uint32_t pos = 0;
    while (pos < length) {
        mLines.push_back(pass.Line(pos, mOption));
        sum += mLines.back()->height;
    }
    const int32_t total = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    // Draw scales only the offset, not the anchor. Height 100 with 40 pixels of lines gives anchor
    // 50 and offset -20 for middle, 100 and -40 for bottom.
    if (mOption & kTextMiddle) {
        mAnchorY = mHeight / 2;
        mVerticalOffset = -total * 0.5f;
    } else if (mOption & kTextBottom) {
        mAnchorY = mHeight;
        mVerticalOffset = static_cast<float>(-total);
    } else {
        mAnchorY = 0;
        mVerticalOffset = 0;
    }
    mTotalHeight = total;
}

int32_t TTextBlock::GetScrollLimit(float scale, int32_t spacing) const {
    float sum = 0;
    for (int32_t i = GetLineCount() - 1; i >= 0; --i) {
        sum += (static_cast<float>(mLines[i]->height) + static_cast<float>(spacing)) * scale;
        if (sum > mHeight) return i + 1;
    }
    return 0;
}

str TTextBlock::GetLinkAt(const TPoint& point, int32_t spacing) const {
    // Compares in block coordinates at scale 1 and without rotation, from the first line in view.
    // The spacing above a line counts as part of it.
    float y = mAnchorY + mVerticalOffset;
    for (int32_t i = std::max(0, TruncateToInt(mScroll)); i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        if (y - spacing <= point.y && point.y < y + line.height) {
            for (const TTextRun& run : line.runs) {
                const float left = static_cast<float>(int64_t(line.x) + run.startX) + line.dx;
                const float right = static_cast<float>(int64_t(line.x) + run.endX) + line.dx;
                // The range is half-open, so a point on the border of two runs hits the right one.
                if (left <= point.x && point.x < right) return run.linkId;
            }
        }
        y += static_cast<float>(int64_t(line.height) + spacing);
    }
    return str();
}

// A null point clears the hover. True means the link changed, and with it the colour Draw picks
// for the runs that carry it.
bool TTextBlock::SetHoverLink(const TPoint* point, int32_t spacing) {
    const str link = point ? GetLinkAt(*point, spacing) : str();
    const bool changed = link != mHoverLink;
    mHoverLink = link;
    return changed;
}

// Left and right come from the lines in view, while the height is that of the whole text, scrolled
// lines included.
void TTextBlock::GetTightBounds(TRect& out) const {
    out.top = TruncateToInt(mAnchorY + mVerticalOffset);
    out.bottom = Saturate(int64_t(out.top) + mTotalHeight);
    bool any = false;
    int32_t left = 0;
    int32_t right = 0;
    for (int32_t i = std::max(0, TruncateToInt(mScroll)); i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        if (line.runs.empty()) continue;
        const int32_t l = TruncateToInt(static_cast<float>(int64_t(line.x) + line.runs.front().startX) + line.dx);
        const int32_t r = TruncateToInt(static_cast<float>(int64_t(line.x) + line.runs.back().endX) + line.dx);
        // The first line with runs sets both edges, so the initial zeros do not widen the box.
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    out.left = any ? left : 0;
    out.right = std::max(right, 0);
}

// --- drawing -----------------------------------------------------------------------

void TTextBlock::Draw(const TRect& box, float scale, int32_t spacing, float alpha,
                      std::shared_ptr<TTexture> target) {
    if (scale < 0) return;
    TTextDrawHost* host = GetTextDrawHost();
    TQvMiniVecDraw* drawer = host->GetVectorDrawer();
    if (!drawer) return;
    float originX = static_cast<float>(box.left);
    float originY = static_cast<float>(box.top);
    if (!target) {
        TRect viewport;
        host->GetViewport(viewport);
        // Without a target the box is relative to the viewport.
        originX += viewport.left;
        originY += viewport.top;
    }
    float s = 1;
    const bool embedded = !target && host->GetEmbeddedScale(&s);
    const float glyphScale = embedded ? scale * s : scale;
    drawer->SetRotation(mCos, mSin);
    // The drawer rasterises only what reaches the target; the whole draw
    // gets a budget of work after its size.
    TRect reach;
    if (target) {
        reach = TRect(0, 0, target->GetWidth(), target->GetHeight());
    } else if (!host->GetScreenRect(reach)) {
        reach = TRect();
    }
    const int64_t area = reach.IsEmpty() ? -1
                                         : (int64_t(reach.right) - reach.left) * (int64_t(reach.bottom) - reach.top);
    // A 100 x 50 target allows 5000 * 64 = 320000. An empty reach passes -1, the value also set
    // after the draw.
    drawer->SetWorkBudget(area < 0 ? -1 : area * kTextWorkPerPixel);
    float top = mVerticalOffset * scale + mAnchorY;
    const int32_t first = std::max(0, TruncateToInt(mScroll));
    originY -= (mScroll - first) * mSize * scale;
    const int32_t boxHeight = box.bottom - box.top;
    for (int32_t i = first; i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        // A line is drawn whole or not at all. In a box 50 high at scale 1, the third of three 20
        // pixel lines would end at 60 and is skipped; top still moves on for the lines after it.
        if (line.height * scale + top > boxHeight || line.height * scale + top < 0) {
            top += static_cast<float>(int64_t(line.height) + spacing);
            continue;
        }
        // The pen carries on through all runs of the line, in quarter pixels from the line's
        // origin.
        float penX = 0, penY = 0;
        bool previousItalic = false;
        for (const TTextRun& run : line.runs) {
            const TVec4& textColour =
                !mHoverLink.IsEmpty() && mHoverLink == run.linkId ? run.linkColour : run.colour;
            float widths[2] = {0, 0};
            int used = 0;
            drawer->SetItalic(run.italic);
            if (run.outlineSize != 0) {
                widths[used++] = run.outlineSize;
                drawer->SetStyleColor(kVecSlotOutline, run.outlineColour, alpha);
            }
            // With an outline, its stroke grows by the bold width so that it still shows outside
            // the bold one: outline 2 and size 40 at scale 1 give widths 2.5 and 0.5. Without one,
            // bold takes the outline slot in the text's colour.
            if (run.bold) {
                const float bold = run.size * scale * kBoldWidth;
                widths[used] = bold;
                if (used == 1) widths[0] += bold;
                drawer->SetStyleColor(used == 0 ? kVecSlotOutline : kVecSlotBold, textColour, alpha);
            }
            if (embedded) {
                widths[0] *= s;
                widths[1] *= s;
            }
            drawer->SetStrokeWidths(widths[0], widths[1]);
            float x = line.x + line.dx * scale;
            float y = (line.baseline / 4 + top) * scale;
            // Turns the run's origin about the pivot in box coordinates, so this must happen
            // before the box's own offset is added.
            if (mSin != 0) {
                const float px = static_cast<float>(mPivotX), py = static_cast<float>(mPivotY);
                const float tx = px + (x - px) * mCos - (y - py) * mSin;
                const float ty = py + (y - py) * mCos + (x - px) * mSin;
                x = tx;
                y = ty;
            }
            if (embedded) {
                // The scaled box corner is rounded to a whole pixel on its own, apart from the
                // position inside the box.
                x = TextNearest(s * originX) + x * s;
                y = TextNearest(s * originY) + y * s;
            } else {
                x += originX;
                y += originY;
            }
            drawer->Begin(x, y, target);
            drawer->SetStyleColor(kVecSlotText, textColour, alpha);
            if (run.italic != previousItalic && run.font) {
                const float shift = run.scale * glyphScale / 3 *
                                    (previousItalic ? run.font->GetAscent() : run.font->GetDescent());
                penX += shift * mCos;
                penY += shift * mSin;
            }
            previousItalic = run.italic;
            // The underline starts here, at the run's first glyph.
            const float runPenX = penX, runPenY = penY;
            float advances = 0;
            if (run.font) {
                const char* text = mText.CStr();
                const uint32_t length = static_cast<uint32_t>(mText.Length());
                // NextCharacter leaves k on the character's last byte, so ++k reaches the next
                // one. The end is compared as signed because an empty run at the start of the text
                // ends at -1.
                for (uint32_t k = static_cast<uint32_t>(std::max(run.start, 0));
                     static_cast<int32_t>(k) <= run.end && k < length; ++k) {
                    const int32_t g = run.font->FindGlyph(NextCharacter(text, length, k));
                    if (g < 0) continue;
                    const float xScale = run.scale * glyphScale;
                    drawer->SetScale(xScale, run.font->GetFitFactor(g) * xScale);
                    drawer->DrawShape(run.font->GetGlyphPath(g), run.font->GetDataEnd(),
                                      TextNearest(penX), TruncateToInt(penY));
                    const float advance = run.font->GetAdvance(g) * xScale;
                    // The pen follows the turned baseline, while advances adds up unscaled glyph
                    // units for the underline.
                    penX += advance * mCos;
                    penY += advance * mSin;
                    advances += run.font->GetAdvance(g);
                }
            }
            if (run.tabStop != 0) {
                penX = run.tabStop * mCos;
                penY = run.tabStop * mSin;
            }
            if (run.caret && run.font) {
                // The x scale of 1 keeps the caret equally wide at every text size; only its
                // height follows the font.
                drawer->SetScale(1, run.scale * glyphScale);
                const RectangleCode caret(0, TextNearest(-run.font->GetAscent()), kCaretWidth,
                                          TextNearest(run.font->GetDescent()));
                drawer->DrawShape(caret.code, caret.End(), TextNearest(penX), TruncateToInt(penY),
                                  false);
            }
            if (run.underline) {
                drawer->SetItalic(false);
                // The bar is one unit wide and stretched to the run's length: 100 units of advance
                // at a scale of 0.5 make 50 quarter pixels. Slant and strokes are off, so italic,
                // bold or outlined text gets the same plain bar.
                drawer->SetScale(run.scale * glyphScale * advances, 1);
                drawer->SetStrokeWidths(0, 0);
                const RectangleCode bar(0, kUnderlineTop, 1, kUnderlineBottom);
                drawer->DrawShape(bar.code, bar.End(), TextNearest(runPenX), TruncateToInt(runPenY),
                                  false);
            }
        }
        top += static_cast<float>(int64_t(line.height) + spacing);
    }
    drawer->End();
    // The drawer comes from the host, so this draw's limit must not stay on it.
    drawer->SetWorkBudget(-1);
}
