// TWindowAnim: a window's animation task. It sits in the task list of the
// window's modal window and runs on that modal's clock, so the animation
// stands still while another modal window covers it. The window and the task
// point at each other; each side clears the other's pointer when it goes.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWANIM_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWANIM_H

#include "framework/core/TAnimTask.h"

class TWindow;

class TWindowAnim : public TAnimTask {
public:
    TWindowAnim(TWindow* window, TClock* clock) : TAnimTask(clock), mWindow(window) {}
    // Tells a window that still has it that the task is gone.
    ~TWindowAnim() override;

    // The window's OnTaskAnimate; false once the window is gone.
    bool Animate() override;

    TWindow* GetWindow() const { return mWindow; }
    void ForgetWindow() { mWindow = nullptr; }

private:
    TWindow* mWindow;  // not owned; null once the window is gone
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWANIM_H
