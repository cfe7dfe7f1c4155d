/*
 * Scan-converted shapes become pairs of coloured line vertices here, drawn by the text host or
 * blended into a locked texture. Begin sets origin and destination, SetStyleColor fills the ramps,
 * and DrawShape hands this object to the rasterizer, whose OnSegment calls queue pixel runs
 * through AddSegment. Queued vertices already hold their positions and colours, so origin, shape
 * and ramps may change before a flush. Segments wait until the batch fills or FlushVertices or End
 * is called, so a drawing has to finish with one of those. Calibrate sends test lines through the
 * same batch to choose the line offsets.
 */
#include "framework/graphics/TQvMiniVecDraw.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"

namespace {

// Alphas of a slot's four-entry table, in 1/256 of the colour's alpha.
const uint32_t kSlotAlphas[4] = {0x11, 0x28, 0x49, 0x80};
// Ramp entries below this grow with the level; the rest are full.
const int32_t kRampSteps = 16;
const float kVertexZ = 0.1f;
const float kVertexRhw = 0.5f;
const uint32_t kRgbMask = 0x00FFFFFF;
// The slot the calibration draws with, and the table entry it uses.
const int32_t kCalibrationSlot = 0;
const int32_t kCalibrationEntry = 3;
// Opaque black rows filled before the calibration draws.
const int32_t kCalibrationRows = 4;

// v in -2^30..2^30 truncated toward zero (NaN gives 0).
int32_t Truncate(float v) {
    // NaN is the one value unequal to itself; it is caught first because converting it to an
    // integer is undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::max(-1073741824.0f, std::min(1073741824.0f, v)));
}

// Quarter positions of shapes stay within +-2^30, so that pixel positions
// derived from them cannot overflow.
int32_t ClampQuarter(int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(-1073741824, std::min<int64_t>(1073741824, v)));
}

// The result is 0xAARRGGBB, each part cut to its low byte: r 255, g 128, b 0 and a 127 give
// 0x7FFF8000.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

}  // namespace

// Splits i into bit fields, all in quarter steps: bits 0 to 2 give secondX (-1 to 0.75), bits 3
// and 4 firstX (-1 to -0.25), bits 5 and 6 y (0 to 0.75). Candidate 45 is 32 + 8 + 5, so y is
// 0.25, firstX -0.75 and secondX 0.25.
TVecLineOffsets CalibrationCandidateOffsets(int32_t i) {
    TVecLineOffsets o;
    o.firstX = ((i >> 3) & 3) / 4.0f - 1;
    o.secondX = (i & 7) / 4.0f - 1;
    o.y = (i >> 5) / 4.0f;
    return o;
}

// A candidate matches when both of its pixels are lit and the six around them are dark. Among
// matches the largest sum of the two colour words wins; a tie goes to the higher index because the
// comparison is >=.
int32_t ChooseCalibrationCandidate(const uint32_t* pixels, int32_t pitch, int32_t* blank) {
    int32_t chosen = -1;
    uint32_t best = 0;
    int32_t blanks = 0;
    for (int32_t i = 0; i < kVecCalibrationCandidates; ++i) {
        // Each candidate has the four columns 4i to 4i + 3 to itself; the last, 127, has x 509 and
        // reads up to column 511.
        const int32_t x = 1 + 4 * i;
        // The two pixels drawn, then the six around them that must stay dark.
        const int32_t at[8][2] = {{x, 1}, {x + 1, 2}, {x - 1, 1}, {x + 1, 1},
                                  {x, 0}, {x, 2},     {x + 2, 2}, {x + 1, 3}};
        uint32_t value[8];
        bool any = false;
        bool others = false;
        for (int k = 0; k < 8; ++k) {
            // Alpha is masked off because the black background is opaque and would otherwise count
            // as lit.
            value[k] = pixels[at[k][1] * pitch + at[k][0]] & kRgbMask;
            any = any || value[k] != 0;
            if (k >= 2) others = others || value[k] != 0;
        }
        if (!any) ++blanks;
        if (value[0] != 0 && value[1] != 0 && !others) {
            const uint32_t sum = value[0] + value[1];
            if (chosen < 0 || sum >= best) {
                chosen = i;
                best = sum;
            }
        }
    }
    if (blank) *blank = blanks;
    return chosen;
}

TQvMiniVecDraw::TQvMiniVecDraw()
    : mOffsets{kVecDefaultOffset, kVecDefaultOffset, kVecDefaultOffset},
      mOriginX(0), mOriginY(0), mRemX(0), mRemY(0), mShapeX(0), mShapeY(0), mPixels(nullptr),
      mWidth(0), mHeight(0), mPitch(0),
      mList(TVertexList::MakeTransformed(mVertices, 0)), mCount(0),
      mBatchCapacity(kVecBatchVertices), mCalibrationCandidate(-1) {
    memset(mVertices, 0, sizeof(mVertices));
    memset(mSlots, 0, sizeof(mSlots));
    memset(mRamps, 0, sizeof(mRamps));
}

// Only releases the lock: segments still queued are dropped and no redraw is asked for, so End has
// to come first to keep them.
TQvMiniVecDraw::~TQvMiniVecDraw() {
    if (mTarget && mPixels) mTarget->Unlock();
}

bool TQvMiniVecDraw::Begin(float x, float y, std::shared_ptr<TTexture> target) {
    if (!target) GetTextDrawHost()->SetNoTexture();
    mOriginX = Truncate(x);
    mOriginY = Truncate(y);
    // The remainder keeps the sign of the coordinate: 10.75 gives origin 10 and remainder 3, -1.25
    // gives -1 and -1.
    mRemX = Truncate(x * 4) % 4;
    mRemY = Truncate(y * 4) % 4;
    // An unchanged target keeps its lock and its queue. On a change End must run before the
    // assignment, because it flushes into and unlocks the old mTarget.
    if (target != mTarget) {
        End();
        mTarget = std::move(target);
        if (mTarget) {
            void* pixels = nullptr;
            int pitch = 0;
            // When the lock fails, mPixels stays null while mTarget is set, so
            // WriteSegmentsToTarget drops the segments and they do not reach the screen.
            if (mTarget->Lock(&pixels, &pitch)) {
                mPixels = static_cast<uint32_t*>(pixels);
                mPitch = pitch;
                mWidth = mTarget->GetWidth();
                mHeight = mTarget->GetHeight();
            }
        }
    }
    return true;
}

void TQvMiniVecDraw::SetStyleColor(int32_t slot, const TVec4& colour, float alpha) {
    if (slot < 0 || slot > 255) return;
    // Truncation happens twice: w 0.5 gives 127, and an alpha of 0.5 then gives 63. The masks wrap
    // rather than clamp, so components are expected in 0..1.
    const uint32_t a = static_cast<uint32_t>(Truncate(Truncate(colour.w * 255) * alpha)) & 0xFF;
    const uint32_t r = static_cast<uint32_t>(Truncate(colour.x * 255)) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(Truncate(colour.y * 255)) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(Truncate(colour.z * 255)) & 0xFF;
    for (int k = 0; k < 4; ++k) mSlots[slot][k] = Pack(r, g, b, (kSlotAlphas[k] * a) >> 8);
    uint32_t* ramp = mRamps[VecSlotBuffer(slot)];
    for (int32_t i = 0; i < kVecLevelCount; ++i) {
        // With a at 255, entry 0 gets alpha 15, entry 7 gets 127, entry 15 gets 255 and entries 16
        // to 31 get 254.
        const uint32_t level = i < kRampSteps ? (i + 1) * 16 * a : 255 * a;
        ramp[i] = Pack(r, g, b, level >> 8);
    }
}

uint32_t TQvMiniVecDraw::GetSlotColour(int32_t slot, int32_t entry) const {
    return slot >= 0 && slot < 256 && entry >= 0 && entry < 4 ? mSlots[slot][entry] : 0;
}

uint32_t TQvMiniVecDraw::GetRampColour(int32_t buffer, int32_t level) const {
    return buffer >= 0 && buffer < kVecBufferCount && level >= 0 && level < kVecLevelCount
               ? mRamps[buffer][level]
               : 0;
}

void TQvMiniVecDraw::DrawShape(const uint8_t* code, const uint8_t* end, int32_t x, int32_t y,
                               bool cacheable) {
    const int32_t ux = ClampQuarter(static_cast<int64_t>(x) + mRemX);
    const int32_t uy = ClampQuarter(static_cast<int64_t>(y) + mRemY);
    // The shift rounds down and the mask below leaves 0..3, also for negative positions: -5
    // quarters is pixel -2 plus 3 quarters. The rasterizer gets only that fraction; OnSegment adds
    // the whole pixels back.
    mShapeX = ux >> 2;
    mShapeY = uy >> 2;
    // Where the segments can show: the target's pixels, or the screen's;
    // one pixel more each side for the line end offsets.
    TRect reach;
    bool known = false;
    if (mTarget) {
        reach = mPixels ? TRect(0, 0, mWidth, mHeight) : TRect();
        known = true;
    } else {
        known = GetTextDrawHost()->GetScreenRect(reach);
    }
    if (!known) {
        mRasterizer.DrawShape(code, end, ux & 3, uy & 3, mParams, cacheable, *this);
        return;
    }
    const int64_t dx = int64_t(mOriginX) + mShapeX;
    const int64_t dy = int64_t(mOriginY) + mShapeY;
    // The clip is relative to the shape's whole-pixel position: a target 100 wide with dx 30 gives
    // -31 to 71. An empty reach has to become an empty clip, since growing it by a pixel on each
    // side would open it.
    const TVecClip clip = reach.IsEmpty()
                              ? TVecClip{0, 0, 0, 0}
                              : TVecClip{ClampQuarter(int64_t(reach.left) - 1 - dx), ClampQuarter(int64_t(reach.top) - 1 - dy),
                                         ClampQuarter(int64_t(reach.right) + 1 - dx), ClampQuarter(int64_t(reach.bottom) + 1 - dy)};
    mRasterizer.DrawShape(code, end, ux & 3, uy & 3, mParams, cacheable, *this, &clip);
}

void TQvMiniVecDraw::OnStyleColour(int32_t slot, const TVec4& colour) {
    SetStyleColor(slot, colour, 1.0f);
}

// x and end are relative to the shape's pixel, end exclusive. The level is capped at 31 and the
// buffer masked to 0..3, so neither can index outside the ramps.
void TQvMiniVecDraw::OnSegment(int32_t x, int32_t end, int32_t row, uint8_t level, uint8_t buffer) {
    const float left = static_cast<float>(x + mOriginX + mShapeX);
    const float right = static_cast<float>(end + mOriginX + mShapeX);
    const float y = static_cast<float>(row + mOriginY + mShapeY);
    AddSegment(left + mOffsets.firstX, right + mOffsets.secondX, y + mOffsets.y,
               mRamps[buffer & 3][std::min<int32_t>(level, kVecLevelCount - 1)]);
}

void TQvMiniVecDraw::AddSegment(float x1, float x2, float y, uint32_t colour) {
    TTransformedVertex* v = &mVertices[mCount];
    v[0] = TTransformedVertex{x1, y, kVertexZ, kVertexRhw, colour, 0, 0, 0};
    v[1] = TTransformedVertex{x2, y, kVertexZ, kVertexRhw, colour, 0, 0, 0};
    mCount += 2;
    // Flushing as soon as the batch is full leaves room for the next pair; this relies on a
    // capacity that is even and at most kVecBatchVertices.
    if (mCount >= mBatchCapacity) FlushVertices();
}

void TQvMiniVecDraw::FlushVertices() {
    if (mCount == 0) return;
    if (mTarget) {
        WriteSegmentsToTarget();
    } else {
        mList.SetCount(static_cast<uint32_t>(mCount));
        GetTextDrawHost()->DrawLineList(mList);
    }
    mCount = 0;
}

void TQvMiniVecDraw::WriteSegmentsToTarget() {
    if (!mPixels) return;
    for (int32_t i = 0; i + 1 < mCount; i += 2) {
        const TTransformedVertex& a = mVertices[i];
        const TTransformedVertex& b = mVertices[i + 1];
        // Taking the offsets off again recovers the whole pixels given to OnSegment, so mOffsets
        // must not change while segments for a target are queued.
        const int32_t row = Truncate(a.y - mOffsets.y);
        int32_t first = Truncate(a.x - mOffsets.firstX);
        int32_t end = Truncate(b.x - mOffsets.secondX);
        if (row < 0 || row >= mHeight || first >= mWidth) continue;
        first = std::max(first, 0);
        end = std::min(end, mWidth);
        const uint32_t source = a.diffuse;
        const uint32_t alpha = source >> 24;
        uint32_t* line = mPixels + static_cast<ptrdiff_t>(row) * mPitch;
        for (int32_t x = first; x < end; ++x) {
            const uint32_t d = line[x];
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t dc = (d >> shift) & 0xFF;
                const uint32_t sc = (source >> shift) & 0xFF;
                // Destination 100, source 200 and alpha 127 give (100 * 128 + 200 * 127) / 255 =
                // 149.
                out |= ((dc * (255 - alpha) + sc * alpha) / 255) << shift;
            }
            line[x] = out;
        }
    }
}

void TQvMiniVecDraw::End() {
    // The flush writes through the locked pixels, so it has to come before Unlock.
    FlushVertices();
    if (mTarget) {
        if (mPixels) {
            mTarget->Unlock();
            GetTextDrawHost()->SetDirty();
        }
        mTarget.reset();
        mPixels = nullptr;
        mWidth = mHeight = mPitch = 0;
    }
}

// Draws two one-pixel lines per candidate, meant for (x, 1) and (x + 1, 2), and reads the texture
// back. When a step fails it returns false with *chosen at -1 and *blank at 0. Slot 0 and its
// buffer's ramp stay white afterwards.
bool TQvMiniVecDraw::RunCalibration(int32_t* chosen, int32_t* blank) {
    *chosen = -1;
    *blank = 0;
    std::shared_ptr<TTexture> target =
        TTexture::Create(kVecCalibrationWidth, kVecCalibrationHeight, true);
    TTextDrawHost* host = GetTextDrawHost();
    if (!target || !host->BeginDrawToTexture(target, kCalibrationRows)) return false;
    SetStyleColor(kCalibrationSlot, TVec4(1, 1, 1, 1), 1.0f);
    // The null target sends the lines through the host's line list, the path whose offsets are
    // being measured.
    Begin(0, 0, nullptr);
    const uint32_t colour = mSlots[kCalibrationSlot][kCalibrationEntry];
    for (int32_t i = 0; i < kVecCalibrationCandidates; ++i) {
        const TVecLineOffsets o = CalibrationCandidateOffsets(i);
        const float x = static_cast<float>(1 + 4 * i);
        // AddSegment is called directly because OnSegment would add the current mOffsets as well.
        // The 128 candidates make 512 vertices: two batches of 256 or eight of 64.
        AddSegment(x + o.firstX, x + 1 + o.secondX, 1 + o.y, colour);
        AddSegment(x + 1 + o.firstX, x + 2 + o.secondX, 2 + o.y, colour);
    }
    // Has to come before EndDrawToTexture, so that queued lines still land in the texture.
    End();
    host->EndDrawToTexture();
    void* pixels = nullptr;
    int pitch = 0;
    if (!target->Lock(&pixels, &pitch)) return false;
    // The chooser reads fixed positions without checking them, so a pitch below 514 or fewer than
    // 4 rows leaves *chosen at -1.
    if (pitch >= 4 * kVecCalibrationCandidates + 2 && target->GetHeight() >= kCalibrationRows) {
        *chosen = ChooseCalibrationCandidate(static_cast<const uint32_t*>(pixels), pitch, blank);
    }
    target->Unlock();
    return true;
}

// Makes at most two passes: a second follows only when more than 75 candidates were blank and the
// batch was not small yet. The small batch stays in force even when the second pass finds a match.
void TQvMiniVecDraw::Calibrate() {
    for (;;) {
        int32_t chosen = -1;
        int32_t blank = 0;
        // The result can be ignored: a failed run leaves chosen -1 and blank 0, which selects the
        // fallback offsets without a retry.
        RunCalibration(&chosen, &blank);
        mCalibrationCandidate = chosen;
        if (chosen >= 0) {
            mOffsets = CalibrationCandidateOffsets(chosen);
            return;
        }
        mOffsets = TVecLineOffsets{kVecFallbackXOffset, kVecFallbackXOffset, kVecFallbackYOffset};
        if (blank <= kVecCalibrationBlankLimit || mBatchCapacity == kVecSmallBatchVertices) return;
        mBatchCapacity = kVecSmallBatchVertices;
    }
}
