/*
 * Turns a frame rate or tick time from the window description into a repeating task that marks the
 * window manager's frame dirty on each run.
 */
#include "framework/windows/TAnimationWindow.h"

#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {
const uint32_t kMillisecondsPerSecond = 1000;

// A description number as whole milliseconds or frames: truncated, negative
// and non-numbers 0, values beyond uint32 clamped (never undefined).
uint32_t ToUnsigned(double value) {
    // Written as a negated test so that NaN, which compares false with everything, also gives 0.
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}
}  // namespace

VELM_CLASS_IMPL_AS(TAnimationWindow, TWindow, "TAnimationWindow", &TAnimationWindow::Create)

TWindow* TAnimationWindow::Create() { return new TAnimationWindow(); }

TAnimationWindow::TAnimationWindow() : mPeriod(0) {}

TAnimationWindow::TAnimationWindow(uint32_t period) : mPeriod(period) {}

TAnimationWindow::~TAnimationWindow() {}

void TAnimationWindow::Init(TWindowStyle* style) {
    TWindow::Init(style);
    const uint32_t fps = ToUnsigned(style->GetNumber("fps", 0));
    // Whole division: 30 frames per second give 33 ms, and more than 1000 give 0, which means no
    // animation unless "ticktime" sets a period.
    if (fps != 0) mPeriod = kMillisecondsPerSecond / fps;
    mPeriod = ToUnsigned(style->GetNumber("ticktime", mPeriod));
    if (mPeriod != 0) StartAnimation(mPeriod, true, true, false);
}

bool TAnimationWindow::OnTaskAnimate() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return mPeriod != 0;
}
