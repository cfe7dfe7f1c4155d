/*
 * Builds, applies and composes 2D transforms of row vectors, so the left factor of a product acts
 * first. Rotate and Scale go through MultiplyLinear, which keeps the translation row, whereas
 * Multiply carries it through the second transform.
 */
#include "framework/core/TMatrix3.h"

#include <cmath>

TMatrix3::TMatrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                   float m21, float m22) {
    m[0][0] = m00; m[0][1] = m01; m[0][2] = m02;
    m[1][0] = m10; m[1][1] = m11; m[1][2] = m12;
    m[2][0] = m20; m[2][1] = m21; m[2][2] = m22;
}

void TMatrix3::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
}

TMatrix3 TMatrix3::MakeRotation(float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    // A quarter turn takes (1, 0) to (0, 1).
    return TMatrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}

TVec2 TMatrix3::TransformPoint(const TVec2& p, const TMatrix3& m) {
    // Column 2 is not read and nothing is divided, so a perspective term there has no effect.
    return TVec2(m.m[0][0] * p.x + m.m[1][0] * p.y + m.m[2][0],
                 m.m[0][1] * p.x + m.m[1][1] * p.y + m.m[2][1]);
}

// The translation is scaled by v.z: 0 leaves it out, 1 applies it as for a point.
TVec3 TMatrix3::TransformVector(const TVec3& v, const TMatrix3& m) {
    TVec3 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
    return r;
}

TMatrix3 TMatrix3::Multiply(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

TMatrix3 TMatrix3::MultiplyLinear(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 r;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
        r.m[i][2] = 0;
    }
    // With translation (5, 7), Scale(2) keeps (5, 7), where Multiply would give (10, 14).
    for (int j = 0; j < 3; ++j) r.m[2][j] = a.m[2][j];
    return r;
}

void TMatrix3::Rotate(float radians) { *this = MultiplyLinear(*this, MakeRotation(radians)); }

void TMatrix3::Scale(float s) { *this = MultiplyLinear(*this, TMatrix3(s, 0, 0, 0, s, 0, 0, 0, 1)); }
