// TCurve: a path of cubic Bezier segments that share their end points
// (segment k uses points 3k .. 3k+3). Measured once by arc length into flat
// pieces, then evaluated at a fraction of that length. Used by the world
// map's journeys and the port's moving records; held through shared
// pointers. Main thread only.
#ifndef VELM_GAME_SCREENS_TCURVE_H
#define VELM_GAME_SCREENS_TCURVE_H

#include <cstdint>
#include <vector>

#include "framework/core/TVec.h"

class TLuaTable;

class TCurve {
public:
    // A flat piece of the measured path.
    struct TPiece {
        TVec2 start;
        TVec2 end;
        float length;
    };

    // A segment is split no deeper than this many halvings; a deeper part
    // counts as one piece.
    static constexpr int kMaxSplitDepth = 20;
    // A segment whose control polygon exceeds its chord by at most this many
    // path units is flat enough to be one piece.
    static constexpr float kFlatness = 0.2f;
    // Evaluated points are scaled by this factor (the route art is drawn at
    // 60 % of the coordinates the scripts give).
    static constexpr float kPointScale = 0.6f;

    TCurve() : mLength(0) {}

    // Replaces the points with the table's entries that are tables {x, y}
    // (a missing or non-number coordinate counts as 0), in the table's walk
    // order; other entries are skipped.
    void Build(const TLuaTable& table);
    // Replaces the points (for code that builds routes itself).
    void SetPoints(const std::vector<TVec2>& points);
    // Moves every point.
    void Offset(float dx, float dy);

    // Total length; measures first when needed. 0 for fewer than 4 points.
    float GetLength();
    // The point at the fraction u of the length, times kPointScale. When
    // direction is given it becomes the unit direction of the piece reached
    // (unchanged when none is reached or the piece has no extent).
    TVec2 Evaluate(float u, TVec2* direction = nullptr);

    const std::vector<TVec2>& GetPoints() const { return mPoints; }
    const std::vector<TPiece>& GetPieces() { GetLength(); return mPieces; }

private:
    float MeasureSegment(TVec2 a, TVec2 b, TVec2 c, TVec2 d, int depth);

    std::vector<TVec2> mPoints;
    float mLength;
    std::vector<TPiece> mPieces;
};

// Whether a picture travelling in the unit direction d is drawn mirrored:
// heading := acos(d.y), negated when d.x > 0 and again on a return leg;
// mirrored when heading < 0 or heading >= pi. So a move to the right or
// straight up mirrors; left or straight down does not.
bool IsHeadingMirrored(const TVec2& d, bool returnLeg);

#endif  // VELM_GAME_SCREENS_TCURVE_H
