/*
 * Forwards animation steps and its own destruction to the window, if any.
 */
#include "framework/windows/TWindowAnim.h"

#include "framework/windows/TWindow.h"

TWindowAnim::~TWindowAnim() {
    if (mWindow) mWindow->AnimationGone(this);
}

bool TWindowAnim::Animate() { return mWindow ? mWindow->OnTaskAnimate() : false; }
