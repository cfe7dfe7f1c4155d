/*
 * Parses the glyph table once in the constructor, derives the line metrics from it and afterwards
 * only answers lookups. ReadTable fills mCodes and mGlyphs in step and DeriveMetrics adds
 * mFitFactors of the same length, so one index from FindGlyph serves all three. The order is
 * fixed, because DeriveMetrics searches the table for its reference glyph.
 */
#include "framework/graphics/TVecFont.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const char kMvc4Magic[4] = {'M', 'V', 'C', '4'};
// The glyph whose top gives the ascent, the glyph left out of the descent,
// and the codes whose bottoms give the descent.
const uint32_t kAscentGlyph = 'W';
const uint32_t kUnderscore = '_';
const uint32_t kDescentCodes = 128;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

TVecFont::TVecFont(std::vector<uint8_t> data) : mData(std::move(data)), mAscent(0), mDescent(0) {
    // Short data or a wrong magic leaves an empty font: no glyphs, metrics 0. The size test comes
    // first because memcmp needs the four bytes.
    if (mData.size() < kMvc4HeaderSize || memcmp(mData.data(), kMvc4Magic, 4) != 0) return;
    ReadTable();
    DeriveMetrics();
}

void TVecFont::ReadTable() {
    const uint32_t declared = ReadU16(&mData[4]);
    // Only whole entries count: 71 bytes of data leave (71 - 12) / 18 = 3 entries, even when the
    // header declares 10.
    const uint32_t room = static_cast<uint32_t>((mData.size() - kMvc4HeaderSize) / kMvc4EntrySize);
    const uint32_t count = std::min(declared, room);
    mCodes.reserve(count);
    mGlyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = &mData[kMvc4HeaderSize + i * kMvc4EntrySize];
        Glyph glyph;
        glyph.left = ReadI16(entry + 4);
        glyph.right = ReadI16(entry + 6);
        glyph.top = ReadI16(entry + 8);
        glyph.bottom = ReadI16(entry + 10);
        glyph.advance = ReadI16(entry + 12);
        glyph.pathOffset = ReadU32(entry + 14);
        // A path must start inside the data; such a glyph is left out.
        if (glyph.pathOffset >= mData.size()) continue;
        // Skipped entries leave the rest in file order, which the binary search in FindGlyph
        // relies on.
        mCodes.push_back(ReadU32(entry));
        mGlyphs.push_back(glyph);
    }
}

void TVecFont::DeriveMetrics() {
    const int32_t w = FindGlyph(kAscentGlyph);
    if (w >= 0) {
        // Tops are negative above the baseline: a stored top of -96 gives -0.75 units and so an
        // ascent of 0.75.
        mAscent = -GetTop(w);
    } else {
        // Without a "W" the tallest ASCII glyph stands in for it.
        for (int32_t i = 0; i < GetGlyphCount(); ++i) {
            if (mCodes[i] < kDescentCodes) mAscent = std::max(mAscent, -GetTop(i));
        }
    }
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        if (mCodes[i] < kDescentCodes && mCodes[i] != kUnderscore) {
            mDescent = std::max(mDescent, GetBottom(i));
        }
    }
    // GetMargin reads both metrics, so they must be final here. With ascent 0.75 and descent 0.25
    // the margins are 0.1875 and 0.0625, so above is 0.9375 and below 0.3125. A glyph with top
    // -1.25 then has a = 1.33 and gets the factor 0.75.
    const float above = mAscent + GetMargin(true);
    const float below = mDescent + GetMargin(false);
    mFitFactors.assign(mGlyphs.size(), 1.0f);
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        // A zero (or negative) room leaves the glyph as it is.
        const float a = above > 0 ? -GetTop(i) / above : 0.0f;
        const float b = below > 0 ? GetBottom(i) / below : 0.0f;
        if (a > 1 || b > 1) mFitFactors[i] = 1.0f / std::max(a, b);
    }
}

int32_t TVecFont::FindGlyph(uint32_t code) const {
    int32_t low = 0;
    int32_t high = GetGlyphCount() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (mCodes[middle] == code) return middle;
        if (code < mCodes[middle]) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

float TVecFont::GetAdvance(int32_t index) const {
    return IsIndex(index) ? mGlyphs[index].advance * kVecFontUnit : 0.0f;
}

float TVecFont::GetLeftExtent(int32_t index) const {
    return IsIndex(index) ? mGlyphs[index].left * kVecFontUnit : 0.0f;
}

float TVecFont::GetRightExtent(int32_t index) const {
    return IsIndex(index) ? mGlyphs[index].right * kVecFontUnit : 0.0f;
}

float TVecFont::GetTop(int32_t index) const {
    return IsIndex(index) ? mGlyphs[index].top * kVecFontUnit : 0.0f;
}

float TVecFont::GetBottom(int32_t index) const {
    return IsIndex(index) ? mGlyphs[index].bottom * kVecFontUnit : 0.0f;
}

const uint8_t* TVecFont::GetGlyphPath(int32_t index) const {
    // ReadTable has checked that the offset lies inside mData, so the pointer does too.
    return IsIndex(index) ? mData.data() + mGlyphs[index].pathOffset : nullptr;
}

float TVecFont::GetFitFactor(int32_t index) const {
    return IsIndex(index) ? mFitFactors[index] : 1.0f;
}

float TVecFont::GetMargin(bool top) const {
    const float fraction = top ? kVecFontTopMargin : kVecFontBottomMargin;
    return fraction * (mAscent + mDescent) / kVecFontGlyphFraction;
}
