// TQvMiniVecDraw: the vector drawing interpreter (glyphs, carets, underlines).
//
// Shapes (byte code, see TVecRasterizer.h) are scan-converted into
// anti-aliased horizontal segments: on the screen as line lists through the
// text host (TTextDrawHost::DrawLineList), or, when a target texture is set,
// blended in software into its locked pixels (red, green and blue only; the
// alpha stays). Segments are batched (256 vertices, 64 after a calibration
// that found nothing and saw mostly blank candidates).
//
// 256 style slots map to four coverage buffers (slot 255 -> 0, 254 -> 1,
// 1 -> 3, every other slot -> 2); each buffer has a 32-entry colour ramp
// written by the last SetStyleColor of any slot that maps to it.
//
// One per process: the application object makes it at the first display-mode
// set-up and calibrates it; the framework deletes it at shut-down. Main
// thread only. Everything but the line-list emission is portable.
#ifndef VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H
#define VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H

#include <cstdint>
#include <memory>

#include "framework/core/TVec.h"
#include "framework/graphics/TVecRasterizer.h"
#include "framework/graphics/TVertexList.h"

class TTexture;

// Vertices per batch, and after a calibration fallback with mostly blank
// candidates.
const int32_t kVecBatchVertices = 256;
const int32_t kVecSmallBatchVertices = 64;
// The calibration's render texture and its candidates.
const int32_t kVecCalibrationWidth = 800;
const int32_t kVecCalibrationHeight = 512;
const int32_t kVecCalibrationCandidates = 128;
// More blank candidates than this retry with the small batch.
const int32_t kVecCalibrationBlankLimit = 75;
// Line end offsets at creation and after a calibration without a match.
const float kVecDefaultOffset = 0.25f;
const float kVecFallbackXOffset = -0.75f;
const float kVecFallbackYOffset = 0.25f;

// The line end offsets of a device.
struct TVecLineOffsets {
    float firstX;
    float secondX;
    float y;
};

// The calibration's pick among the candidates read back from pixels (rows of
// pitch pixels, at least 4 rows and 4 x kVecCalibrationCandidates + 2
// columns): the index of the chosen match or -1; *blank counts the
// candidates that drew nothing.
int32_t ChooseCalibrationCandidate(const uint32_t* pixels, int32_t pitch, int32_t* blank);
// The offsets that candidate i tries.
TVecLineOffsets CalibrationCandidateOffsets(int32_t i);

class TQvMiniVecDraw : private TVecSegmentSink {
public:
    TQvMiniVecDraw();
    virtual ~TQvMiniVecDraw();
    TQvMiniVecDraw(const TQvMiniVecDraw&) = delete;
    TQvMiniVecDraw& operator=(const TQvMiniVecDraw&) = delete;

    // Sets the origin (pixels, with quarter-pixel remainders) and the
    // target: none draws on the screen (untextured); a new target ends the
    // old one and is locked (a target that cannot be locked gets nothing).
    bool Begin(float x, float y, std::shared_ptr<TTexture> target);
    // Writes the slot's colour table and its buffer's ramp.
    void SetStyleColor(int32_t slot, const TVec4& colour, float alpha);
    // Draws the shape at code, read at most up to end, at (x, y) quarter
    // pixels from the origin. Uncacheable shapes (whose code lives only for
    // this call) are neither replayed nor recorded.
    void DrawShape(const uint8_t* code, const uint8_t* end, int32_t x, int32_t y,
                   bool cacheable = true);
    // Writes the batched segments: into the target, else as a line list.
    void FlushVertices();
    // Flushes; unlocks the target, asks for a redraw and forgets it.
    void End();
    // Chooses the line offsets for the running device.
    void Calibrate();

    // --- drawing parameters ----------------------------------------------------
    TVecShapeParams& Params() { return mParams; }
    void SetScale(float x, float y) { mParams.xScale = x, mParams.yScale = y; }
    void SetRotation(float cos, float sin) { mParams.cos = cos, mParams.sin = sin; }
    void SetStrokeWidths(float first, float second) {
        mParams.widths[0] = first, mParams.widths[1] = second;
    }
    void SetItalic(bool on) { mParams.italic = on; }
    // Scan work the next shapes may take together (see TVecRasterizer);
    // negative: no budget.
    void SetWorkBudget(int64_t units) { mRasterizer.SetWorkBudget(units); }
    TVecRasterizer& GetRasterizer() { return mRasterizer; }

    TVecLineOffsets GetLineOffsets() const { return mOffsets; }
    void SetLineOffsets(const TVecLineOffsets& offsets) { mOffsets = offsets; }
    int32_t GetBatchCapacity() const { return mBatchCapacity; }
    // The candidate the last calibration chose; -1 when it fell back.
    int32_t GetCalibrationCandidate() const { return mCalibrationCandidate; }
    // Entry 0..3 of a slot's colour table, entry 0..31 of a buffer's ramp
    // (TPackedColor words).
    uint32_t GetSlotColour(int32_t slot, int32_t entry) const;
    uint32_t GetRampColour(int32_t buffer, int32_t level) const;
    const TVecRasterizer& GetRasterizer() const { return mRasterizer; }

private:
    void OnSegment(int32_t x, int32_t end, int32_t row, uint8_t level, uint8_t buffer) override;
    void OnStyleColour(int32_t slot, const TVec4& colour) override;
    void AddSegment(float x1, float x2, float y, uint32_t colour);
    void WriteSegmentsToTarget();
    bool RunCalibration(int32_t* chosen, int32_t* blank);

    TVecRasterizer mRasterizer;
    TVecShapeParams mParams;
    TVecLineOffsets mOffsets;

    // Origin (pixels) and its quarter-pixel remainders; the shape in work.
    int32_t mOriginX, mOriginY;
    int32_t mRemX, mRemY;
    int32_t mShapeX, mShapeY;

    std::shared_ptr<TTexture> mTarget;
    uint32_t* mPixels;
    int32_t mWidth, mHeight, mPitch;  // pitch in pixels

    TTransformedVertex mVertices[kVecBatchVertices];
    TVertexList mList;
    int32_t mCount;
    int32_t mBatchCapacity;
    int32_t mCalibrationCandidate;

    uint32_t mSlots[256][4];
    uint32_t mRamps[kVecBufferCount][kVecLevelCount];
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H
