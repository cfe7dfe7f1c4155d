// TPoint and TRect: int32 pixel positions and rectangles. A rectangle's right
// and bottom are exclusive; it is empty when right <= left or bottom <= top.
#ifndef VELM_FRAMEWORK_CORE_TRECT_H
#define VELM_FRAMEWORK_CORE_TRECT_H

#include <cstdint>

struct TPoint {
    int32_t x, y;

    TPoint() : x(0), y(0) {}
    TPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

struct TRect {
    int32_t left, top, right, bottom;

    TRect() : left(0), top(0), right(0), bottom(0) {}
    // Stored unchanged (not normalised).
    TRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(const TPoint& p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    // The smallest rectangle holding both; empty inputs take part like any
    // other.
    static TRect Union(const TRect& a, const TRect& b) {
        return TRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                     a.right > b.right ? a.right : b.right,
                     a.bottom > b.bottom ? a.bottom : b.bottom);
    }
    // The overlap; not normalised, so disjoint inputs give an empty rectangle.
    static TRect Intersect(const TRect& a, const TRect& b) {
        return TRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                     a.right < b.right ? a.right : b.right,
                     a.bottom < b.bottom ? a.bottom : b.bottom);
    }

    bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

#endif  // VELM_FRAMEWORK_CORE_TRECT_H
