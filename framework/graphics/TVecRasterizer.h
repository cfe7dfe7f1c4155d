// TVecRasterizer: the scan converter of the vector drawer (TQvMiniVecDraw).
//
// It interprets a shape's byte code into edges (strokes as hexagons around
// each segment), scan-converts them with 4 x 4 sub-samples per pixel into
// four coverage buffers, and hands every horizontal stretch of pixels with
// equal coverage to a sink as one segment. Rendered shapes are cached by
// their code address and drawing parameters and replayed from their span
// records. Everything here is in quarter pixels relative to the shape's
// integer position.
//
// Byte code (coordinates i16 little-endian in 1/128 of a unit):
//   1           new layer (up to layer 3), style base = colours so far
//   2 s, 3 s    fill style A, B = s (+ style base when s is not 0)
//   4 x y       move to          5 x y    line to
//   6 cx cy ex ey                quadratic curve
//   7 r g b     define the next colour slot
//   8           end: scan-convert
// An unknown opcode, or an operation cut off by the end of the code, ends
// the shape like 8. A shape past kVecMaxEdges or kVecMaxEdgeRows draws
// nothing (a cached one replays nothing).
//
// The cache holds at most kVecCacheBudget bytes (span records and entries):
// the shapes drawn least recently leave first, and a shape drawn again
// after leaving is rasterised anew, to the same segments. A shape whose
// records alone exceed the budget is drawn but never kept.
//
// A caller that knows where segments can show (the target's pixels) passes
// that clip: a shape reaching outside it is rasterised only over the rows
// and columns inside it, and is not cached (its records would be partial);
// stroke widths beyond what can reach the clip are cut to that reach. The
// work of one draw thus follows the clip's size, not the shape's.
//
// Main thread only. Arrays grow to the largest shape and are kept.
#ifndef VELM_FRAMEWORK_GRAPHICS_TVECRASTERIZER_H
#define VELM_FRAMEWORK_GRAPHICS_TVECRASTERIZER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TVec.h"

// Byte-code operations.
enum TVecOpcode : uint8_t {
    kVecOpLayer = 1,
    kVecOpFillA = 2,
    kVecOpFillB = 3,
    kVecOpMove = 4,
    kVecOpLine = 5,
    kVecOpCurve = 6,
    kVecOpColour = 7,
    kVecOpEnd = 8
};

// Style slots that the text uses, and the coverage buffer of a slot.
const int32_t kVecSlotOutline = 255;
const int32_t kVecSlotBold = 254;
const int32_t kVecSlotText = 1;
const int32_t kVecBufferCount = 4;
int32_t VecSlotBuffer(int32_t slot);

// Coverage levels 0..31 (16 sub-samples and more saturate); 0xFF: none.
const int32_t kVecLevelCount = 32;
// One pixel row of coverage: pixels -1600..1599 around the shape.
const int32_t kVecCoverageWidth = 3200;
const int32_t kVecCoverageCentre = 1600;
// Hash chains of the shape cache and span records per 64 KB block (the
// most a shape's recording keeps between shapes).
const uint32_t kVecCacheChains = 2039;
const uint32_t kVecSpansPerBlock = 8192;
// Bytes the shape cache may hold: some ten thousand glyphs of text sizes.
const size_t kVecCacheBudget = size_t(16) << 20;
// The row array never grows beyond this many quarter-pixel rows (16,384
// pixels above and below a shape's position, text of some 2,000 pixels);
// edges outside it are dropped, so an absurd y scale costs bounded time.
const int32_t kVecMaxRows = 1 << 17;
// The most work one shape may ask for: edges (after stroking), and rows
// crossed by all its edges together (what the scan conversion visits). A
// shape beyond either is refused and draws nothing. A glyph of a real font
// has a few hundred edges (a few thousand stroked) crossing some hundred
// thousand rows at the largest sizes; a file whose glyph crosses the whole
// row array with thousands of lines would take minutes, and a font of 64
// glyphs of a thousand lines each 4,000 pixels tall (16 million rows
// crossed apiece) most of a minute to draw once.
const int32_t kVecMaxEdges = 16384;
const int64_t kVecMaxEdgeRows = int64_t(1) << 22;

// What a shape is drawn with.
struct TVecShapeParams {
    float xScale = 1.0f;  // quarter pixels per unit
    float yScale = 1.0f;
    float cos = 1.0f;
    float sin = 0.0f;
    float widths[2] = {0.0f, 0.0f};  // outline and bold stroke, pixels
    bool italic = false;
};

// Where segments can show: pixels left..right - 1 and rows top..bottom - 1,
// relative to the shape's integer position.
struct TVecClip {
    int32_t left, top, right, bottom;
};

// Receives segments and colour definitions.
class TVecSegmentSink {
public:
    virtual ~TVecSegmentSink();
    // Pixels x .. end - 1 of pixel row `row` (relative to the shape's
    // integer position) at coverage level (0..31) of buffer (0..3).
    virtual void OnSegment(int32_t x, int32_t end, int32_t row, uint8_t level, uint8_t buffer) = 0;
    // A colour slot defined by the shape (and slot 0 cleared at its start).
    virtual void OnStyleColour(int32_t slot, const TVec4& colour) = 0;
};

class TVecRasterizer {
public:
    TVecRasterizer();
    ~TVecRasterizer();
    TVecRasterizer(const TVecRasterizer&) = delete;
    TVecRasterizer& operator=(const TVecRasterizer&) = delete;

    // Draws the shape at code (never read at or past end) with the quarter-
    // pixel remainders subX, subY (0..3) of its position. A cacheable shape
    // is replayed when drawn before with the same code address, remainders
    // and parameters, and recorded otherwise. With a clip, only segments
    // that reach it are made (see above).
    void DrawShape(const uint8_t* code, const uint8_t* end, int32_t subX, int32_t subY,
                   const TVecShapeParams& params, bool cacheable, TVecSegmentSink& sink,
                   const TVecClip* clip = nullptr);

    // A budget of scan work (edges visited, row by row) for the shapes drawn
    // from now on; once it is spent, further shapes that need rasterising
    // are refused (cached ones still replay). Negative: no budget.
    void SetWorkBudget(int64_t units);
    int64_t GetWorkDone() const { return mWork; }

    // The cache's byte budget; a smaller one evicts at once.
    void SetCacheBudget(size_t bytes);
    size_t GetCacheBudget() const { return mBudget; }

    // --- figures for tests and benchmarks -------------------------------------
    int32_t GetEdgeCapacity() const { return static_cast<int32_t>(mEdges.size()); }
    int32_t GetRowCapacity() const { return static_cast<int32_t>(mRowHeads.size()); }
    uint32_t GetCacheEntryCount() const { return mEntryCount; }
    // Bytes the cache holds now (span records and entries).
    size_t GetCacheBytes() const { return mCacheBytes; }
    uint32_t GetEvictionCount() const { return mEvictions; }
    // Shapes drawn only where they reach the clip.
    uint32_t GetClippedCount() const { return mClipped; }
    uint32_t GetReplayCount() const { return mReplays; }
    uint32_t GetRestartCount() const { return mRestarts; }
    // Test seam, read by tests only: shapes refused for the work they asked
    // for.
    uint32_t TestSeamRefusalCount() const { return mRefusals; }
    // Sets the edge capacity (a fresh, empty array) for tests of the restart.
    void SetEdgeCapacity(int32_t capacity);

private:
    struct Edge {
        float x1, y1, x2, y2;
        int32_t nextInRow;
        float x;
        float step;
        uint8_t style;
        uint8_t layer;
        bool up;
    };
    struct Span {
        int16_t x, end, row;
        uint8_t level;
        uint8_t buffer;
    };
    struct Key {
        const uint8_t* code;
        int32_t subX, subY;
        uint32_t bits[7];  // the float parameters, bit for bit
        bool italic;
        bool operator==(const Key& other) const;
    };
    struct Entry {
        Key key;
        std::unique_ptr<Span[]> spans;
        uint32_t count;
        int32_t next;           // in its hash chain
        int32_t older, newer;   // in the order of use
    };

    void Interpret(const uint8_t* code, const uint8_t* end, TVecSegmentSink& sink);
    void StartPass(TVecSegmentSink& sink);
    void Line(float x, float y, TVecSegmentSink& sink);
    void Stroke(float px, float py, float qx, float qy, float width, uint8_t layer);
    void AddEdge(float x1, float y1, float x2, float y2, uint8_t styleA, uint8_t styleB,
                 uint8_t layer);
    void SizeRows();
    void ClearRows();
    // Sorts the active edges by current x, equal ones kept in their order.
    void SortActive();
    void ScanConvert(TVecSegmentSink& sink, bool clipped);
    // Whether the shape's edges lie inside the clip.
    bool InsideClip() const;
    void EmitSpan(int32_t a, int32_t b, int32_t buffer);
    void FlushRow(int32_t row, TVecSegmentSink& sink, bool clipped);
    void Record(int16_t x, int16_t end, int16_t row, uint8_t level, uint8_t buffer);
    void Replay(const Entry& entry, TVecSegmentSink& sink) const;
    static uint32_t ChainOf(const uint8_t* code);
    static size_t EntryBytes(uint32_t spans);
    void Store(TVecSegmentSink& sink);
    void Evict(int32_t e);
    void Unlink(int32_t e);
    void MakeNewest(int32_t e);

    // Parameters of the shape being drawn.
    TVecShapeParams mParams;
    int32_t mSubX;
    int32_t mSubY;

    // Interpretation.
    std::vector<Edge> mEdges;
    int32_t mEdgeCount;
    bool mRestart;
    uint32_t mRestarts;
    // The shape asked for too much; rows crossed by its edges so far.
    bool mRefused;
    uint32_t mRefusals;
    int64_t mEdgeRows;
    int32_t mColourCount;
    int32_t mLayer;
    uint8_t mFillA;
    uint8_t mFillB;
    int32_t mStyleBase;
    float mPointX;
    float mPointY;

    // Rows: list heads per quarter-pixel row, the offset of row 0 and the
    // used range (indices into mRowHeads; empty when min > max).
    std::vector<int32_t> mRowHeads;
    int32_t mRowOffset;
    int32_t mRowMin;
    int32_t mRowMax;
    std::vector<int32_t> mActive;
    std::vector<int32_t> mSortScratch;

    // Coverage: one more byte than the row, for the difference after its
    // last pixel.
    uint8_t mCoverage[kVecBufferCount][kVecCoverageWidth + 1];
    bool mHasData[kVecBufferCount];
    int32_t mTouchedMin[kVecBufferCount];
    int32_t mTouchedMax[kVecBufferCount];

    // The clip of the shape in work (when mHasClip), and the extent of its
    // edges in x (quarter pixels, without the sub-pixel remainder).
    bool mHasClip;
    TVecClip mClip;
    bool mWidthCut;
    bool mClippedScan;
    float mMinX;
    float mMaxX;
    uint32_t mClipped;
    int64_t mWork;
    int64_t mWorkBudget;

    // Cache: hash chains of entries (free slots reused), the order of use
    // (newest first), the bytes held and the shape being recorded.
    std::vector<int32_t> mChains;
    std::vector<Entry> mEntries;
    std::vector<int32_t> mFreeEntries;
    int32_t mNewest;
    int32_t mOldest;
    uint32_t mEntryCount;
    size_t mCacheBytes;
    size_t mBudget;
    uint32_t mEvictions;
    Key mRecordKey;
    std::vector<Span> mRecord;
    bool mRecording;
    uint32_t mReplays;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TVECRASTERIZER_H
