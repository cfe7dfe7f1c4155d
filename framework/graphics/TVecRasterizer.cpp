/*
 * Turns vector byte code into horizontal segments with a coverage level, sampled at four by four
 * points per pixel. DrawShape first looks for a cached recording and replays it; otherwise
 * Interpret decodes the code, Line and Stroke feed AddEdge, and ScanConvert walks the edges by
 * quarter row. EmitSpan adds up the coverage that FlushRow sends to the sink and, while recording,
 * to the spans that Store keeps. SizeRows has to run before edges are added, since AddEdge indexes
 * by mRowOffset.
 */
#include "framework/graphics/TVecRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Capacities at creation.
const int32_t kInitialEdges = 512;
const int32_t kInitialRows = 4096;
// Quarter rows per unit of y scale (and one more unit), see SizeRows.
const int32_t kRowsPerScale = 1024;
// Path coordinates are 1/128 of a unit.
const float kCoordinateUnit = 1.0f / 128.0f;
// Quarter positions are kept inside this range before they become integers.
const float kQuarterLimit = 1048576.0f;
// The first layer of fills; layers 0 and 1 are the two strokes.
const int32_t kFirstFillLayer = 2;
const int32_t kLastLayer = 3;
// Coverage differences: the first quarter column a lands at pixel
// (a + 6400) >> 2, the column after b at (b + 6401) >> 2.
const int32_t kColumnBias = 4 * kVecCoverageCentre;

// NaN becomes 0 and everything else is held to the limit first, since converting a float outside
// the int range is undefined.
int32_t ClampToQuarter(float v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::max(-kQuarterLimit, std::min(kQuarterLimit, v)));
}

// v rounded half away from zero.
int32_t Nearest(float v) { return ClampToQuarter(v < 0 ? v - 0.5f : v + 0.5f); }

// The row that holds y: truncation, or the truncation of y - 1 below zero.
int32_t RowOf(float y) { return y < 0 ? ClampToQuarter(y - 1) : ClampToQuarter(y); }

int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

uint32_t Bits(float v) {
    uint32_t b;
    memcpy(&b, &v, sizeof(b));
    return b;
}

}  // namespace

// Several slots can share buffer 2. FlushRow sends the buffers in rising order, so within a pixel
// row the text slot's segments come after those of the other slots.
int32_t VecSlotBuffer(int32_t slot) {
    if (slot == kVecSlotOutline) return 0;
    if (slot == kVecSlotBold) return 1;
    if (slot == kVecSlotText) return 3;
    return 2;
}

TVecSegmentSink::~TVecSegmentSink() {}

// Parameters are compared by bit pattern, so a NaN matches itself while 0.0 and -0.0 are different
// keys. The code is compared by address alone, so a cached shape holds only while the bytes at
// that address stay the same.
bool TVecRasterizer::Key::operator==(const Key& other) const {
    return code == other.code && subX == other.subX && subY == other.subY &&
           italic == other.italic && memcmp(bits, other.bits, sizeof(bits)) == 0;
}

TVecRasterizer::TVecRasterizer()
    : mSubX(0), mSubY(0), mEdges(kInitialEdges), mEdgeCount(0), mRestart(false), mRestarts(0),
      mRefused(false), mRefusals(0), mEdgeRows(0), mColourCount(0), mLayer(kFirstFillLayer), mFillA(0), mFillB(0), mStyleBase(0), mPointX(0),
      mPointY(0), mRowHeads(kInitialRows, -1), mRowOffset(kInitialRows / 2), mRowMin(1),
      mRowMax(0), mHasClip(false), mClip{0, 0, 0, 0}, mWidthCut(false), mClippedScan(false), mMinX(0),
      mMaxX(0), mClipped(0), mWork(0), mWorkBudget(-1), mChains(kVecCacheChains, -1), mNewest(-1), mOldest(-1), mEntryCount(0),
      mCacheBytes(0), mBudget(kVecCacheBudget), mEvictions(0), mRecordKey(), mRecording(false),
      mReplays(0) {
    memset(mCoverage, 0, sizeof(mCoverage));
    for (int32_t b = 0; b < kVecBufferCount; ++b) {
        mHasData[b] = false;
        mTouchedMin[b] = kVecCoverageWidth;
        mTouchedMax[b] = -1;
    }
}

TVecRasterizer::~TVecRasterizer() {}

// At least one edge, because AddEdge grows by doubling and would never get beyond 0.
void TVecRasterizer::SetEdgeCapacity(int32_t capacity) {
    mEdges.assign(std::max(capacity, 1), Edge());
    mEdgeCount = 0;
}

namespace {

// Stroke widths (pixels) past this reach cover the whole clip from any
// segment of a shape drawn at these scales: the clip's farthest corner plus
// the farthest a point of the shape can lie (every i16 coordinate, leaning
// in italic, turned), with room for the hexagon's corners.
float StrokeReach(const TVecClip& clip, const TVecShapeParams& params) {
    // For a clip of 0..100 by 0..50 and scales of 1 the result is 1.5 * (100 + 50 + 128) + 4 = 421
    // pixels. A NaN scale adds nothing, and the cap keeps the result a finite float.
    const double cx = std::max(std::fabs(double(clip.left)), std::fabs(double(clip.right)));
    const double cy = std::max(std::fabs(double(clip.top)), std::fabs(double(clip.bottom)));
    const double scale = std::max(std::fabs(double(params.xScale)), std::fabs(double(params.yScale)));
    const double shape = 128.0 * (scale == scale ? scale : 0.0);
    return static_cast<float>(std::min(1.5 * (cx + cy + shape) + 4.0, 1e30));
}

}  // namespace

uint32_t TVecRasterizer::ChainOf(const uint8_t* code) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code) % kVecCacheChains);
}

size_t TVecRasterizer::EntryBytes(uint32_t spans) { return sizeof(Entry) + size_t(spans) * sizeof(Span); }

// Draws one shape, from the cache when the same code was recorded with equal parameters. A replay
// sends segments only, without the OnStyleColour calls of a fresh draw, and adds nothing to mWork.
// An empty code range or an empty clip draws nothing.
void TVecRasterizer::DrawShape(const uint8_t* code, const uint8_t* end, int32_t subX, int32_t subY,
                               const TVecShapeParams& params, bool cacheable,
                               TVecSegmentSink& sink, const TVecClip* clip) {
    if (!code || !end || code >= end) return;
    mParams = params;
    mSubX = subX & 3;
    mSubY = subY & 3;
    mRecording = false;
    mHasClip = clip != nullptr;
    if (clip) mClip = *clip;
    if (mHasClip && (mClip.left >= mClip.right || mClip.top >= mClip.bottom)) return;  // shows nowhere
    if (cacheable) {
        Key key;
        memset(&key, 0, sizeof(key));
        key.code = code;
        key.subX = mSubX;
        key.subY = mSubY;
        // The key takes the widths as the caller gave them, before they may be cut to the clip's
        // reach below.
        const float fields[7] = {params.xScale, params.yScale, params.widths[0], params.widths[1],
                                 params.cos, params.sin, 0.0f};
        for (int i = 0; i < 7; ++i) key.bits[i] = Bits(fields[i]);
        key.italic = params.italic;
        for (int32_t e = mChains[ChainOf(code)]; e >= 0; e = mEntries[e].next) {
            if (mEntries[e].key == key) {
                ++mReplays;
                MakeNewest(e);
                Replay(mEntries[e], sink);
                return;
            }
        }
        mRecordKey = key;
        mRecord.clear();
        mRecording = true;
    }
    // Tested after the cache lookup, so cached shapes still appear once the budget is spent. A
    // shape already started is not stopped, so mWork can pass the budget.
    if (mWorkBudget >= 0 && mWork >= mWorkBudget) {
        ++mRefusals;
        mRecording = false;
        return;
    }
    mWidthCut = false;
    if (mHasClip) {
        const float reach = StrokeReach(mClip, mParams);
        for (float& w : mParams.widths) {
            if (std::fabs(w) > reach) {
                // mWidthCut forces the clipped scan, so a picture made with a cut width is never
                // recorded under the full width's key.
                w = std::copysign(reach, w);
                mWidthCut = true;
            }
        }
    }
    SizeRows();
    Interpret(code, end, sink);
    // Still set only if the pass was neither refused nor clipped and the recording fitted the
    // budget. A shape without segments is stored too, so its next draw skips the interpretation.
    if (mRecording) Store(sink);
    mRecording = false;
    // A big shape's recording is not kept between shapes.
    if (mRecord.capacity() > kVecSpansPerBlock) std::vector<Span>().swap(mRecord);
}

void TVecRasterizer::SetWorkBudget(int64_t units) {
    mWorkBudget = units;
    mWork = 0;
}

// Shrinks from the oldest entry; 0 empties the cache, since each entry costs at least
// sizeof(Entry).
void TVecRasterizer::SetCacheBudget(size_t bytes) {
    mBudget = bytes;
    while (mCacheBytes > mBudget && mOldest >= 0) Evict(mOldest);
}

void TVecRasterizer::Store(TVecSegmentSink&) {
    const uint32_t count = static_cast<uint32_t>(mRecord.size());
    const size_t bytes = EntryBytes(count);
    // Leaves before evicting, so a recording that can never fit does not empty the cache for
    // nothing.
    if (bytes > mBudget) return;
    while (mCacheBytes + bytes > mBudget && mOldest >= 0) Evict(mOldest);
    int32_t e;
    if (!mFreeEntries.empty()) {
        e = mFreeEntries.back();
        mFreeEntries.pop_back();
    } else {
        e = static_cast<int32_t>(mEntries.size());
        mEntries.emplace_back();
    }
    Entry& entry = mEntries[e];
    entry.key = mRecordKey;
    entry.spans.reset(new Span[count ? count : 1]);
    std::copy(mRecord.begin(), mRecord.end(), entry.spans.get());
    entry.count = count;
    const uint32_t chain = ChainOf(mRecordKey.code);
    entry.next = mChains[chain];
    mChains[chain] = e;
    // MakeNewest unlinks first, so a slot that is not in the age list needs both neighbours at -1,
    // or Unlink would alter other entries.
    entry.older = entry.newer = -1;
    MakeNewest(e);
    ++mEntryCount;
    mCacheBytes += bytes;
}

void TVecRasterizer::Unlink(int32_t e) {
    Entry& entry = mEntries[e];
    if (entry.older >= 0) mEntries[entry.older].newer = entry.newer;
    if (entry.newer >= 0) mEntries[entry.newer].older = entry.older;
    if (mNewest == e) mNewest = entry.older;
    if (mOldest == e) mOldest = entry.newer;
    entry.older = entry.newer = -1;
}

// The age list runs from mNewest through older to mOldest. Replays and stores move an entry to the
// front, so Evict(mOldest) drops the shape unused for longest.
void TVecRasterizer::MakeNewest(int32_t e) {
    if (mNewest == e) return;
    Unlink(e);
    Entry& entry = mEntries[e];
    entry.older = mNewest;
    if (mNewest >= 0) mEntries[mNewest].newer = e;
    mNewest = e;
    if (mOldest < 0) mOldest = e;
}

void TVecRasterizer::Evict(int32_t e) {
    Entry& entry = mEntries[e];
    Unlink(e);
    int32_t* link = &mChains[ChainOf(entry.key.code)];
    while (*link >= 0 && *link != e) link = &mEntries[*link].next;
    if (*link == e) *link = entry.next;
    // Has to use the count before it is cleared, or mCacheBytes would drift from what Store added.
    mCacheBytes -= EntryBytes(entry.count);
    entry.spans.reset();
    entry.count = 0;
    entry.next = -1;
    --mEntryCount;
    ++mEvictions;
    mFreeEntries.push_back(e);
}

// Prepares the row lists for this y scale: yScale 4 gives 5 * 1024 = 5120 rows with row 0 at index
// 2560, and an array of 4096 grows to 8192. The comparison comes before the multiplication, so a
// huge scale cannot overflow.
void TVecRasterizer::SizeRows() {
    // Room for y from -(scale + 1) * 512 to +(scale + 1) * 512 quarter rows:
    // every i16 coordinate at this y scale, unturned.
    const float scale = std::max(1.0f, std::min(mParams.yScale + 1, static_cast<float>(kVecMaxRows)));
    int32_t rows = static_cast<int32_t>(scale) >= kVecMaxRows / kRowsPerScale
                       ? kVecMaxRows
                       : static_cast<int32_t>(scale) * kRowsPerScale;
    if (static_cast<int32_t>(mRowHeads.size()) < rows) {
        size_t size = mRowHeads.size();
        while (static_cast<int32_t>(size) < rows) size *= 2;
        mRowHeads.assign(size, -1);
        mRowMin = 1;
        mRowMax = 0;
    }
    mRowOffset = rows / 2;
}

void TVecRasterizer::ClearRows() {
    for (int32_t r = mRowMin; r <= mRowMax; ++r) mRowHeads[r] = -1;
    mRowMin = 1;
    mRowMax = 0;
}

// Runs at the start and again after each growth of the edge array, so a sink can get the same
// style colours more than once for one shape.
void TVecRasterizer::StartPass(TVecSegmentSink& sink) {
    ClearRows();
    mEdgeCount = 0;
    mRestart = false;
    mRefused = false;
    mEdgeRows = 0;
    mColourCount = 0;
    mLayer = kFirstFillLayer;
    mFillA = 0;
    mFillB = 0;
    mStyleBase = 0;
    mPointX = 0;
    mPointY = 0;
    mMinX = INFINITY;
    mMaxX = -INFINITY;
    sink.OnStyleColour(0, TVec4(0, 0, 0, 0));
}

// Runs the byte code, then scans what it gathered. An operation is taken only when all its bytes
// are there, and anything else ends the loop; the edges gathered up to then are still drawn unless
// the shape was refused.
void TVecRasterizer::Interpret(const uint8_t* code, const uint8_t* end, TVecSegmentSink& sink) {
    StartPass(sink);
    const uint8_t* pc = code;
    while (pc < end) {
        const ptrdiff_t left = end - pc;
        const uint8_t op = pc[0];
        if (op == kVecOpLayer) {
            mLayer = std::min(mLayer + 1, kLastLayer);
            // Style numbers count from 1 within their layer: with three colours defined before
            // this opcode, style 1 of the new layer becomes 4. Style 0 stays 0, meaning no fill.
            mStyleBase = mColourCount;
            mFillA = 0;
            mFillB = 0;
            pc += 1;
        } else if ((op == kVecOpFillA || op == kVecOpFillB) && left >= 2) {
            const uint8_t s = pc[1];
            const uint8_t style = s ? static_cast<uint8_t>(s + mStyleBase) : 0;
            (op == kVecOpFillA ? mFillA : mFillB) = style;
            pc += 2;
        } else if (op == kVecOpMove && left >= 5) {
            mPointX = ReadI16(pc + 1) * kCoordinateUnit;
            mPointY = ReadI16(pc + 3) * kCoordinateUnit;
            pc += 5;
        } else if (op == kVecOpLine && left >= 5) {
            Line(ReadI16(pc + 1) * kCoordinateUnit, ReadI16(pc + 3) * kCoordinateUnit, sink);
            pc += 5;
        } else if (op == kVecOpCurve && left >= 9) {
            // Line moves the pen, so the start is kept here. Three chords at t = 1/3, 2/3 and 1
            // stand for the quadratic curve: start 0, control 3 and end 0 give 1.33, 1.33 and 0.
            // The last chord ends on the curve's end point, so the next operation continues from
            // there.
            const float px = mPointX, py = mPointY;
            const float cx = ReadI16(pc + 1) * kCoordinateUnit;
            const float cy = ReadI16(pc + 3) * kCoordinateUnit;
            const float ex = ReadI16(pc + 5) * kCoordinateUnit;
            const float ey = ReadI16(pc + 7) * kCoordinateUnit;
            for (int i = 1; i <= 3 && !mRestart; ++i) {
                const float t = i / 3.0f;
                Line(px + 2 * t * (cx - px) + t * t * (px - 2 * cx + ex),
                     py + 2 * t * (cy - py) + t * t * (py - 2 * cy + ey), sink);
            }
            pc += 9;
        } else if (op == kVecOpColour && left >= 4) {
            if (mColourCount < 255) {
                ++mColourCount;
                sink.OnStyleColour(mColourCount, TVec4(pc[1] / 255.0f, pc[2] / 255.0f,
                                                       pc[3] / 255.0f, 1.0f));
            }
            pc += 4;
        } else {
            // 8, an unknown opcode, or an operation cut off by the end.
            break;
        }
        if (mRefused) break;
        if (mRestart) {
            StartPass(sink);
            pc = code;
        }
    }
    // The row lists the shape spans are walked or emptied whatever part of
    // them is scanned; that counts as work too.
    if (mRowMin <= mRowMax) mWork += int64_t(mRowMax) - mRowMin + 1;
    mWork += mEdgeCount;
    if (mRefused) {
        ++mRefusals;
        ClearRows();
        mEdgeCount = 0;
        mRecording = false;
        return;
    }
    // A shape wholly inside the clip takes the unclipped path, so its recording is complete and
    // can be replayed under another clip.
    const bool clipped = mHasClip && (mWidthCut || !InsideClip());
    if (clipped) {
        ++mClipped;
        mRecording = false;  // partial records would replay wrong elsewhere
    }
    ScanConvert(sink, clipped);
}

bool TVecRasterizer::InsideClip() const {
    if (mRowMin > mRowMax) return true;  // no edges: nothing to draw
    // Pixel rows and columns the edges can touch (a column more each side
    // for the rounding of quarter columns).
    const int64_t top = (int64_t(mRowMin) - mRowOffset + mSubY) >> 2;
    const int64_t bottom = (int64_t(mRowMax) - mRowOffset + mSubY) >> 2;
    // With mMinX 10 and mSubX 1 this is floor(11 / 4) - 1 = 1. Edges that AddEdge drops for their
    // rows still widen the range, which at worst sends a shape down the clipped path needlessly.
    const double left = std::floor((double(mMinX) + mSubX) / 4) - 1;
    const double right = std::floor((double(mMaxX) + mSubX) / 4) + 1;
    return top >= mClip.top && bottom < mClip.bottom && left >= mClip.left && right < mClip.right;
}

void TVecRasterizer::Line(float x, float y, TVecSegmentSink&) {
    // A first width of 0 ends the loop, so the second stroke needs the first. The strokes and the
    // fill edge all start from the old pen position, so it moves last.
    for (int w = 0; w < 2 && mParams.widths[w] != 0 && !mRestart; ++w) {
        Stroke(mPointX, mPointY, x, y, mParams.widths[w], static_cast<uint8_t>(w));
    }
    AddEdge(mPointX, mPointY, x, y, mFillA, mFillB, static_cast<uint8_t>(mLayer));
    mPointX = x;
    mPointY = y;
}

// Surrounds the segment with a hexagon whose tips reach past both ends by the width, so
// neighbouring segments overlap at their joint. With scales of 4 and width 1, (0,0) to (10,0)
// gives (0,-1), (-1,0), (0,1), (10,1), (11,0), (10,-1). Dividing by the scales cancels AddEdge's
// multiplication, which keeps the width in pixels.
void TVecRasterizer::Stroke(float px, float py, float qx, float qy, float width, uint8_t layer) {
    const float dx = qx - px;
    const float dy = qy - py;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0) || mParams.xScale == 0 || mParams.yScale == 0) return;
    const float wx = 4 * width / mParams.xScale * dx / d;
    const float wy = 4 * width / mParams.yScale * dy / d;
    const float hx[6] = {px + wy, px - wx, px - wy, qx - wy, qx + wx, qx + wy};
    const float hy[6] = {py - wx, py - wy, py + wx, qy + wx, qy + wy, qy - wx};
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        AddEdge(hx[i], hy[i], hx[j], hy[j], 1, 0, layer);
    }
}

void TVecRasterizer::AddEdge(float x1, float y1, float x2, float y2, uint8_t styleA, uint8_t styleB,
                             uint8_t layer) {
    if (mRestart || mRefused) return;
    if (mEdgeCount >= kVecMaxEdges) {
        mRefused = true;
        return;
    }
    if (mEdgeCount >= static_cast<int32_t>(mEdges.size())) {
        // Assigning new storage loses the edges so far, so mRestart makes the callers stop and
        // Interpret begin again from the first byte. Doubling keeps such repeats few.
        size_t capacity = mEdges.size();
        while (static_cast<int32_t>(capacity) <= mEdgeCount) capacity *= 2;
        mEdges.assign(capacity, Edge());
        ClearRows();
        mRestart = true;
        ++mRestarts;
        return;
    }
    // The lean is applied in shape units, before scaling and turning. Rows grow downwards, so a
    // point at y -3 lies above the baseline and moves 1 to the right.
    if (mParams.italic) {
        x1 -= y1 / 3;
        x2 -= y2 / 3;
    }
    x1 *= mParams.xScale;
    x2 *= mParams.xScale;
    y1 *= mParams.yScale;
    y2 *= mParams.yScale;
    if (mParams.sin != 0) {
        const float c = mParams.cos, s = mParams.sin;
        const float ax = x1 * c - y1 * s, ay = x1 * s + y1 * c;
        const float bx = x2 * c - y2 * s, by = x2 * s + y2 * c;
        x1 = ax, y1 = ay, x2 = bx, y2 = by;
    }
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    mMinX = std::min(mMinX, std::min(x1, x2));
    mMaxX = std::max(mMaxX, std::max(x1, x2));
    // The ends are ordered downwards for the scan; up keeps the drawing direction, which the
    // stroke winding needs.
    bool up = false;
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        up = true;
    }
    const int32_t first = RowOf(y1);
    const int32_t last = RowOf(y2);
    // Samples lie on whole rows: y 2.2 to 5.6 counts in rows 3, 4 and 5, while 2.2 to 2.9 meets
    // none. This also rules out a zero height, so the divisions for step are defined.
    if (first == last) return;
    const int32_t rows = static_cast<int32_t>(mRowHeads.size());
    const int64_t lastIndex = std::min<int64_t>(static_cast<int64_t>(last) + mRowOffset, rows - 1);
    // An edge reaching into the row array from above joins its first row
    // (its x there follows from its own ends); one wholly outside is dropped.
    const int64_t index = std::max<int64_t>(static_cast<int64_t>(first) + mRowOffset, 0);
    if (index >= rows || lastIndex < 0 || lastIndex < index) return;
    mEdgeRows += lastIndex - index + 1;
    if (mEdgeRows > kVecMaxEdgeRows) {
        mRefused = true;
        return;
    }
    Edge& e = mEdges[mEdgeCount];
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    e.up = up;
    e.layer = layer;
    e.style = layer < kFirstFillLayer ? (up ? 1 : 0) : (styleA ? styleA : styleB);
    e.nextInRow = mRowHeads[index];
    mRowHeads[index] = mEdgeCount++;
    if (mRowMin > mRowMax) {
        mRowMin = static_cast<int32_t>(index);
        mRowMax = static_cast<int32_t>(lastIndex);
    } else {
        mRowMin = std::min(mRowMin, static_cast<int32_t>(index));
        mRowMax = std::max(mRowMax, static_cast<int32_t>(lastIndex));
    }
}

// Walks the quarter rows downwards with the list of edges crossing them, turns each row into spans
// and flushes after the fourth quarter row of a pixel. Row lists are emptied on the way, so the
// range can simply be reset at the end.
void TVecRasterizer::ScanConvert(TVecSegmentSink& sink, bool clipped) {
    mClippedScan = clipped;
    mActive.clear();
    int32_t pixelRow = 0;
    bool any = false;
    int32_t first = mRowMin;
    int32_t last = mRowMax;
    if (clipped && mRowMin <= mRowMax) {
        // The quarter rows of the clip's pixel rows only.
        const int64_t top = int64_t(mClip.top) * 4 - mSubY + mRowOffset;
        const int64_t bottom = int64_t(mClip.bottom) * 4 - mSubY + mRowOffset - 1;
        // For clip top 2, mSubY 1 and an offset of 2048, top is 2055; its ry of 7 falls in pixel
        // row (7 + 1) >> 2 = 2. The nested limits may leave an empty range, and the loops before
        // and after it then still clear every row list.
        first = static_cast<int32_t>(std::max<int64_t>(mRowMin, std::min<int64_t>(top, int64_t(mRowMax) + 1)));
        last = static_cast<int32_t>(std::min<int64_t>(mRowMax, std::max<int64_t>(bottom, int64_t(first) - 1)));
        // Edges that start above the first row scanned join the walk there,
        // at their x of the row before (the walk steps them into it).
        const int32_t ry = first - mRowOffset - 1;
        for (int32_t r = mRowMin; r < first; ++r) {
            for (int32_t n = mRowHeads[r]; n >= 0; n = mEdges[n].nextInRow) {
                Edge& e = mEdges[n];
                if (e.y2 < ry || first > last) continue;
                e.step = (e.x2 - e.x1) / (e.y2 - e.y1);
                e.x = (ry - e.y1) * e.step + e.x1 + mSubX;
                mActive.push_back(n);
            }
            mRowHeads[r] = -1;
        }
        for (int32_t r = std::max(last + 1, first); r <= mRowMax; ++r) mRowHeads[r] = -1;
    }
    for (int32_t r = first; r <= last; ++r) {
        const int32_t ry = r - mRowOffset;
        // Edges that ended leave; the others step to this row; keep x order.
        size_t kept = 0;
        for (size_t i = 0; i < mActive.size(); ++i) {
            Edge& e = mEdges[mActive[i]];
            if (e.y2 < ry) continue;
            e.x += e.step;
            mActive[kept++] = mActive[i];
        }
        mActive.resize(kept);
        // The edges starting here join at the end; one stable sort puts
        // them after the ones already active at an equal x.
        for (int32_t n = mRowHeads[r]; n >= 0; n = mEdges[n].nextInRow) {
            Edge& e = mEdges[n];
            e.step = (e.x2 - e.x1) / (e.y2 - e.y1);
            e.x = (ry - e.y1) * e.step + e.x1 + mSubX;
            mActive.push_back(n);
        }
        mRowHeads[r] = -1;
        SortActive();
        mWork += static_cast<int64_t>(mActive.size()) + 1;

        pixelRow = (ry + mSubY) >> 2;
        any = true;
        uint8_t styles[kLastLayer + 1] = {0, 0, 0, 0};
        int32_t counters[2] = {0, 0};
        uint8_t current = 0;
        int32_t buffer = 0;
        int32_t spanStart = 0, spanEnd = 0;
        for (int32_t n : mActive) {
            const Edge& e = mEdges[n];
            // An edge joins at the row that holds its top, so it waits here until a row lies past
            // that top.
            if (!(e.y1 < ry)) continue;
            const int32_t xi = Nearest(e.x);
            uint8_t style = 0;
            // The area left of this edge belongs to the highest layer that is open, so fills cover
            // the strokes and layer 1 covers layer 0.
            for (int32_t layer = mLayer; layer >= 0; --layer) {
                if (styles[layer]) {
                    style = styles[layer];
                    break;
                }
            }
            if (style == 0) {
                if (spanEnd != spanStart) EmitSpan(spanStart, spanEnd, buffer);
                spanStart = spanEnd = xi;
            } else {
                // Take fill edges at 4 and 12 with style 1: the first finds no style and sets the
                // start to 4, the second finds style 1, picks its buffer and moves the end to 12.
                // EmitSpan(4, 12) follows once the area ends or its style changes.
                if (style != current) {
                    if (spanEnd != spanStart) EmitSpan(spanStart, spanEnd, buffer);
                    spanStart = spanEnd;
                    current = style;
                    buffer = VecSlotBuffer(style);
                }
                spanEnd = xi;
            }
            // Strokes use a winding count, so overlapping hexagons merge; toggling would cut holes
            // where two overlap. Fills do toggle. The stroke layers answer with styles 255 and
            // 254.
            if (e.layer < kFirstFillLayer) {
                counters[e.layer] += e.up ? 1 : -1;
                styles[e.layer] = counters[e.layer] ? static_cast<uint8_t>(255 - e.layer) : 0;
            } else {
                styles[e.layer] = styles[e.layer] ? 0 : e.style;
            }
        }
        if (spanEnd != spanStart) EmitSpan(spanStart, spanEnd, buffer);
        if (((ry + mSubY) & 3) == 3) FlushRow(pixelRow, sink, clipped);
    }
    // Catches a last pixel row that ended before its fourth quarter row; after a regular flush no
    // buffer has data and nothing happens.
    if (any) FlushRow(pixelRow, sink, clipped);
    mRowMin = 1;
    mRowMax = 0;
}

namespace {

// The sort key of an edge's current x: a NaN sorts after every number, so
// the order stays strict.
inline float SortKey(float x) { return x == x ? x : INFINITY; }

}  // namespace

void TVecRasterizer::SortActive() {
    const size_t n = mActive.size();
    // Nearly sorted lists (the usual case: edges of a glyph rarely cross)
    // are finished by insertion within a few moves per edge; crossing ones
    // go to a merge sort, which needs no more than n log n steps.
    size_t moves = 0;
    // For 10 edges the insertion gives up after more than 56 moves, once the edge in hand is
    // placed. The list still holds every edge once, so the merge sort can start from it.
    const size_t moveLimit = 4 * n + 16;
    size_t i = 1;
    for (; i < n && moves <= moveLimit; ++i) {
        for (size_t j = i; j > 0 && SortKey(mEdges[mActive[j]].x) < SortKey(mEdges[mActive[j - 1]].x); --j) {
            std::swap(mActive[j], mActive[j - 1]);
            ++moves;
        }
    }
    if (i >= n) return;
    // Bottom-up merge sort over the whole list (stable, as the insertion).
    mSortScratch.resize(n);
    int32_t* from = mActive.data();
    int32_t* to = mSortScratch.data();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                to[out++] = SortKey(mEdges[from[b]].x) < SortKey(mEdges[from[a]].x) ? from[b++] : from[a++];
            }
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != mActive.data()) std::copy(from, from + n, mActive.data());
}

void TVecRasterizer::EmitSpan(int32_t a, int32_t b, int32_t buffer) {
    if (a > b) std::swap(a, b);
    // Quarter columns a..b lie in pixels a >> 2 to b >> 2: none in the clip.
    if (mClippedScan) {
        if ((b >> 2) < mClip.left || (a >> 2) >= mClip.right) return;
        // Cut to the clip's quarter columns: its pixels keep their coverage
        // and the row's flush walks no further than the clip.
        a = static_cast<int32_t>(std::max<int64_t>(a, int64_t(mClip.left) * 4));
        b = static_cast<int32_t>(std::min<int64_t>(b, int64_t(mClip.right) * 4 - 1));
    }
    const int32_t lastColumn = b + kColumnBias + 1;
    const int32_t first = std::max((a + kColumnBias) >> 2, 0);
    const int32_t last = std::min(lastColumn >> 2, kVecCoverageWidth - 1);
    if (last < 0 || first >= kVecCoverageWidth) return;
    uint8_t* c = mCoverage[buffer];
    // Coverage is kept as differences, with both ends of the span included. For a = 5 and b = 10,
    // cell 1601 gets +3, cell 1602 gets +1 and then 3 - 4 = -1, and cell 1603 gets -3. The running
    // sums 3, 3, 0 are the quarter columns covered in pixels 1 and 2. Cell last + 1 is written
    // too, so a row needs one cell past kVecCoverageWidth - 1.
    c[first] = static_cast<uint8_t>(c[first] + 4 - (a & 3));
    c[first + 1] = static_cast<uint8_t>(c[first + 1] + (a & 3));
    c[last] = static_cast<uint8_t>(c[last] + (lastColumn & 3) - 4);
    c[last + 1] = static_cast<uint8_t>(c[last + 1] - (lastColumn & 3));
    mHasData[buffer] = true;
    mTouchedMin[buffer] = std::min(mTouchedMin[buffer], first);
    mTouchedMax[buffer] = std::max(mTouchedMax[buffer], last + 1);
}

// Sums the differences of one pixel row, sends each run of equal level as a segment and leaves the
// buffers empty for the next row.
void TVecRasterizer::FlushRow(int32_t row, TVecSegmentSink& sink, bool clipped) {
    const bool rowFits = row >= INT16_MIN && row <= INT16_MAX;
    // Coverage indices of the clip's columns.
    const int64_t clipFirst = clipped ? int64_t(mClip.left) + kVecCoverageCentre : INT64_MIN;
    const int64_t clipEnd = clipped ? int64_t(mClip.right) + kVecCoverageCentre : INT64_MAX;
    for (int32_t b = 0; b < kVecBufferCount; ++b) {
        if (!mHasData[b]) continue;
        mWork += mTouchedMax[b] - mTouchedMin[b] + 2;
        uint8_t* c = mCoverage[b];
        // Starting at 255 shifts the count down by one: no coverage stays 255, one sample gives
        // level 0 and all 16 samples give 15.
        uint8_t sum = 255;
        int32_t runStart = mTouchedMin[b];
        uint8_t runLevel = 255;
        // The step past the last touched cell has level 255, which closes the final run.
        for (int32_t i = mTouchedMin[b]; i <= mTouchedMax[b] + 1; ++i) {
            uint8_t level = 255;
            if (i <= mTouchedMax[b]) {
                sum = static_cast<uint8_t>(sum + c[i]);
                c[i] = 0;
                level = sum;
            }
            if (level == runLevel) continue;
            // Spans store 16-bit rows, so rows beyond that range are dropped, though their cells
            // are still cleared.
            if (runLevel != 255 && rowFits && i > clipFirst && runStart < clipEnd) {
                // Two spans of one buffer that meet share their boundary column, so the sum can
                // pass 16.
                const uint8_t clamped = static_cast<uint8_t>(std::min<int32_t>(runLevel, kVecLevelCount - 1));
                const int16_t x = static_cast<int16_t>(std::max<int64_t>(runStart, clipFirst) - kVecCoverageCentre);
                const int16_t end = static_cast<int16_t>(std::min<int64_t>(i, clipEnd) - kVecCoverageCentre);
                if (mRecording) Record(x, end, static_cast<int16_t>(row), clamped, static_cast<uint8_t>(b));
                sink.OnSegment(x, end, row, clamped, static_cast<uint8_t>(b));
            }
            runStart = i;
            runLevel = level;
        }
        mHasData[b] = false;
        mTouchedMin[b] = kVecCoverageWidth;
        mTouchedMax[b] = -1;
    }
}

void TVecRasterizer::Record(int16_t x, int16_t end, int16_t row, uint8_t level, uint8_t buffer) {
    if (EntryBytes(static_cast<uint32_t>(mRecord.size()) + 1) > mBudget) {
        // Too big to keep: drawn, never cached.
        mRecording = false;
        return;
    }
    Span s;
    s.x = x;
    s.end = end;
    s.row = row;
    s.level = level;
    s.buffer = buffer;
    mRecord.push_back(s);
}

void TVecRasterizer::Replay(const Entry& entry, TVecSegmentSink& sink) const {
    for (uint32_t i = 0; i < entry.count; ++i) {
        const Span& s = entry.spans[i];
        // Spans wholly outside the clip are skipped, but one that crosses its edge is passed
        // uncut, unlike in FlushRow, so the sink can receive columns outside the clip.
        if (mHasClip && (s.row < mClip.top || s.row >= mClip.bottom || s.end <= mClip.left ||
                         s.x >= mClip.right)) {
            continue;
        }
        sink.OnSegment(s.x, s.end, s.row, s.level, s.buffer);
    }
}
