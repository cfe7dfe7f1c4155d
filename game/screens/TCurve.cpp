#include "game/screens/TCurve.h"

#include <cmath>

#include "framework/script/LuaBinding.h"
#include "framework/script/TLuaTable.h"

namespace {

TVec2 Midpoint(const TVec2& a, const TVec2& b) {
    return TVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

// Element index of the table at the stack top as a number; 0 when missing or
// not a number.
float PointCoordinate(lua_State* L, int index) {
    lua_rawgeti(L, -1, index);
    float value = lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

}  // namespace

void TCurve::Build(const TLuaTable& table) {
    mPoints.clear();
    mPieces.clear();
    mLength = 0;
    lua_State* L = table.GetState();
    TLuaObjectWrapper* key = nullptr;
    while (TLuaObjectWrapper* value = table.Next(key)) {
        TLuaStackGuard guard(L);
        value->Push();
        if (lua_istable(L, -1)) mPoints.push_back(TVec2(PointCoordinate(L, 1), PointCoordinate(L, 2)));
        delete value;
    }
}

void TCurve::SetPoints(const std::vector<TVec2>& points) {
    mPoints = points;
    mPieces.clear();
    mLength = 0;
}

void TCurve::Offset(float dx, float dy) {
    for (TVec2& point : mPoints) point += TVec2(dx, dy);
    mPieces.clear();
    mLength = 0;
}

float TCurve::GetLength() {
    if (!mPieces.empty()) return mLength;
    if (mPoints.size() < 4) return 0;
    float length = 0;
    for (size_t k = 0; k + 3 < mPoints.size(); k += 3)
        length += MeasureSegment(mPoints[k], mPoints[k + 1], mPoints[k + 2], mPoints[k + 3], 0);
    mLength = length;
    return mLength;
}

// Appends the segment's pieces in path order and gives their total length.
// A segment with a non-finite coordinate cannot be split into flatter parts:
// it becomes one piece, as does any part at the depth limit.
float TCurve::MeasureSegment(TVec2 a, TVec2 b, TVec2 c, TVec2 d, int depth) {
    float chord = (d - a).Length();
    float polygon = (b - a).Length() + (c - b).Length() + (d - c).Length();
    if (polygon - chord <= kFlatness || !std::isfinite(polygon - chord) || depth >= kMaxSplitDepth) {
        mPieces.push_back(TPiece{a, d, polygon});
        return polygon;
    }
    TVec2 ab = Midpoint(a, b), bc = Midpoint(b, c), cd = Midpoint(c, d);
    TVec2 abc = Midpoint(ab, bc), bcd = Midpoint(bc, cd);
    TVec2 m = Midpoint(abc, bcd);
    float first = MeasureSegment(a, ab, abc, m, depth + 1);
    return first + MeasureSegment(m, bcd, cd, d, depth + 1);
}

TVec2 TCurve::Evaluate(float u, TVec2* direction) {
    float rest = GetLength() * u;
    TVec2 point;
    for (const TPiece& piece : mPieces) {
        if (piece.length >= rest) {
            // A piece without length is reached only with rest 0: its start.
            float fraction = piece.length > 0 ? rest / piece.length : 0.0f;
            point = piece.start + (piece.end - piece.start) * fraction;
            if (direction) {
                TVec2 d = piece.end - piece.start;
                if (d.Length() != 0) *direction = d * (1.0f / d.Length());
            }
            return point * kPointScale;
        }
        rest -= piece.length;
        point = piece.end;
    }
    return point * kPointScale;
}

bool IsHeadingMirrored(const TVec2& d, bool returnLeg) {
    // heading = +-acos(y) lies in [-pi, pi], so the rule needs no float
    // compared at its boundary: acos(y) > 0 exactly when y < 1, and
    // acos(y) >= pi exactly when y <= -1. A negated heading is mirrored
    // whenever it is not 0; a plain one only when it reaches pi.
    bool negated = (d.x > 0) != returnLeg;
    return negated ? d.y < 1 : d.y <= -1;
}
