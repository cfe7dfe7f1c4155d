// TAnimationWindow (window type "AnimationWindow"): a window that keeps the
// frame redrawn at a fixed period while it exists, so a subclass whose
// drawing changes over time is shown fresh. Its animation task runs on the
// clock of its modal layer: it stands still while a dialog covers that
// layer.
//
// Description keys: "fps" (frames per second; the period becomes 1000 / fps
// in whole milliseconds) and "ticktime" (the period in milliseconds,
// overriding "fps"). Period 0: no animation.
#ifndef VELM_FRAMEWORK_WINDOWS_TANIMATIONWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TANIMATIONWINDOW_H

#include <cstdint>

#include "framework/windows/TWindow.h"

class TAnimationWindow : public TWindow {
    VELM_CLASS_DECL(TAnimationWindow)

public:
    // The creation function of "AnimationWindow"; its address is the class id.
    static TWindow* Create();

    // Period 0 (no animation unless the description sets one).
    TAnimationWindow();
    // For subclasses that always animate (the description may still change
    // the period).
    explicit TAnimationWindow(uint32_t period);
    ~TAnimationWindow() override;

    // TWindow::Init, then the period from "fps" and "ticktime"; a period
    // that is not 0 starts the animation task, repeating, counted from now,
    // without catching up missed periods.
    void Init(TWindowStyle* style) override;
    // Marks the frame dirty; keeps the task while the period is not 0.
    bool OnTaskAnimate() override;

    uint32_t GetPeriod() const { return mPeriod; }

private:
    uint32_t mPeriod;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TANIMATIONWINDOW_H
