#include "framework/graphics/TDrawParams.h"

TDrawParams::TDrawParams(const TVec2& position, float alpha_, float scale, uint32_t flags_)
    : origin(0, 0),
      colour(1, 1, 1, 1),
      alpha(alpha_),
      source(0, 0, 0, 0),
      flags(flags_),
      blendMode(kKeepBlendMode) {
    if (scale != 1.0f) {
        transform.m[0][0] = scale;
        transform.m[1][1] = scale;
    }
    transform.m[2][0] = position.x;
    transform.m[2][1] = position.y;
    transform.m[2][2] = 1.0f;
}

TDrawParams TDrawParams::Combine(const TDrawParams& parent) const {
    TDrawParams q(*this);
    q.transform = TMatrix3::Multiply(transform, parent.transform);
    q.alpha = alpha * parent.alpha;
    q.flags = flags ^ (parent.flags & (kMirrorHorizontal | kMirrorVertical));
    if (blendMode == kKeepBlendMode) q.blendMode = parent.blendMode;
    return q;
}
