// TMatrix3: a 3 x 3 float matrix for 2D transforms of row vectors, m[row][col].
// Rows 0 and 1 are the linear part, row 2 the translation.
#ifndef VELM_FRAMEWORK_CORE_TMATRIX3_H
#define VELM_FRAMEWORK_CORE_TMATRIX3_H

#include "framework/core/TVec.h"

struct TMatrix3 {
    float m[3][3];

    // Identity.
    TMatrix3() { SetIdentity(); }
    // In row order: m00, m01, m02, m10, ...
    TMatrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
             float m21, float m22);

    void SetIdentity();

    // [cos a, sin a, 0; -sin a, cos a, 0; 0, 0, 1]
    static TMatrix3 MakeRotation(float radians);
    // The point p (x, y, 1) through m, translation included.
    static TVec2 TransformPoint(const TVec2& p, const TMatrix3& m);
    // The row vector v times m.
    static TVec3 TransformVector(const TVec3& v, const TMatrix3& m);
    // a · b: a's transform first, then b's.
    static TMatrix3 Multiply(const TMatrix3& a, const TMatrix3& b);
    // The 2 x 2 blocks multiplied (a · b); row 2 is a's; m02 and m12 are 0.
    static TMatrix3 MultiplyLinear(const TMatrix3& a, const TMatrix3& b);

    // Rotation after the existing linear part; the translation stays.
    void Rotate(float radians);
    // Uniform scale after the existing linear part; the translation stays.
    void Scale(float s);
};

#endif  // VELM_FRAMEWORK_CORE_TMATRIX3_H
