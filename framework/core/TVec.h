// Float vectors of two, three and four components. Plain values: copies are
// member-wise, arithmetic is single precision. TVec4 also carries colours as
// r, g, b, a in 0..1 (x, y, z, w).
#ifndef VELM_FRAMEWORK_CORE_TVEC_H
#define VELM_FRAMEWORK_CORE_TVEC_H

#include <cmath>

struct TVec2 {
    float x, y;

    TVec2() : x(0), y(0) {}
    TVec2(float x_, float y_) : x(x_), y(y_) {}

    TVec2& operator+=(const TVec2& v) { x += v.x; y += v.y; return *this; }
    TVec2& operator-=(const TVec2& v) { x -= v.x; y -= v.y; return *this; }
    TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
    TVec2& operator/=(float s) { x /= s; y /= s; return *this; }
    TVec2 operator-() const { return TVec2(-x, -y); }

    float LengthSquared() const;
    float Length() const { return std::sqrt(LengthSquared()); }
    // Unit length, in place; a vector of length 0 is left unchanged.
    void Normalize() {
        float length = Length();
        if (length != 0) *this /= length;
    }
};

inline TVec2 operator+(const TVec2& a, const TVec2& b) { return TVec2(a.x + b.x, a.y + b.y); }
inline TVec2 operator-(const TVec2& a, const TVec2& b) { return TVec2(a.x - b.x, a.y - b.y); }
inline TVec2 operator*(const TVec2& v, float s) { return TVec2(v.x * s, v.y * s); }
inline TVec2 operator*(float s, const TVec2& v) { return TVec2(v.x * s, v.y * s); }
inline float Dot(const TVec2& a, const TVec2& b) { return a.y * b.y + a.x * b.x; }
inline float TVec2::LengthSquared() const { return Dot(*this, *this); }

struct TVec3 {
    float x, y, z;

    TVec3() : x(0), y(0), z(0) {}
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}

    TVec3& operator-=(const TVec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

inline TVec3 operator-(const TVec3& a, const TVec3& b) {
    return TVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

struct TVec4 {
    float x, y, z, w;

    TVec4() : x(0), y(0), z(0), w(0) {}
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

#endif  // VELM_FRAMEWORK_CORE_TVEC_H
