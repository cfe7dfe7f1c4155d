// TMatrix4: a 4 x 4 float matrix for the 3D transforms of the Direct3D
// back-end, row vectors, m[row][col].
#ifndef VELM_FRAMEWORK_CORE_TMATRIX4_H
#define VELM_FRAMEWORK_CORE_TMATRIX4_H

#include "framework/core/TVec.h"

struct TMatrix4 {
    float m[4][4];

    // Identity.
    TMatrix4() { SetIdentity(); }

    void SetIdentity();
    // Row r as a vector.
    TVec4 Row(int r) const { return TVec4(m[r][0], m[r][1], m[r][2], m[r][3]); }

    // A left-handed perspective projection; fov in radians. offset moves the
    // projection centre off the middle of the view ((0, 0) is centred); an
    // offset component of magnitude 1 gives the term -10000.
    void SetPerspective(float zNear, float zFar, float fov, float aspect, const TVec2& offset);
};

#endif  // VELM_FRAMEWORK_CORE_TMATRIX4_H
