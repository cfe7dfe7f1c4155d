#include "framework/core/TMatrix4.h"

#include <cmath>

namespace {

// The term used when an offset component reaches the edge of the view.
const float kEdgeOffsetTerm = -10000.0f;

// numerator / (1 - |component|), or the edge term when that is 0.
float OffsetTerm(float numerator, float component) {
    float rest = 1.0f - std::fabs(component);
    return rest == 0.0f ? kEdgeOffsetTerm : numerator / rest;
}

}  // namespace

void TMatrix4::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
}

void TMatrix4::SetPerspective(float zNear, float zFar, float fov, float aspect,
                              const TVec2& offset) {
    float c = std::cos(fov / 2) / std::sin(fov / 2);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m[r][k] = 0.0f;
    m[0][0] = c * aspect;
    m[1][1] = c;
    // The two offset terms have opposite signs on purpose.
    m[2][0] = OffsetTerm(-offset.x, offset.x);
    m[2][1] = OffsetTerm(offset.y, offset.y);
    m[2][2] = zFar / (zFar - zNear);
    m[2][3] = 1.0f;
    m[3][2] = -zNear * zFar / (zFar - zNear);
}
