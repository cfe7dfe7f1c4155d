// kesTextureRefreshListener: tells a window to rebuild what it drew into its
// own surfaces after the display device was lost and restored. The listener
// sits in the framework's restore-listener list; the window holds the other
// share of an alive flag and clears it in its destructor, so no message ever
// reaches a destroyed window and the listener leaves the list at the next
// restore.
#ifndef VELM_GAME_SCREENS_KESTEXTUREREFRESHLISTENER_H
#define VELM_GAME_SCREENS_KESTEXTUREREFRESHLISTENER_H

#include <memory>

#include "framework/core/TTask.h"

class TWindow;

// The message kind and name sent to the window.
const int32_t kRefreshMessage = 2000;
extern const char kRefreshMessageName[];  // "refresh"

class kesTextureRefreshListener : public TTask {
public:
    kesTextureRefreshListener(std::shared_ptr<bool> alive, TWindow* window);
    // While the window is alive: sends it the "refresh" message and answers
    // true; otherwise false (the list deletes the listener).
    bool Run() override;

private:
    std::shared_ptr<bool> mAlive;
    TWindow* mWindow;  // not owned
};

// Makes a new alive flag (true) in alive and adds a listener for the window
// to the framework's restore-listener list (none without a framework). The
// window sets *alive to false in its destructor.
void AddTextureRefreshListener(std::shared_ptr<bool>& alive, TWindow* window);

#endif  // VELM_GAME_SCREENS_KESTEXTUREREFRESHLISTENER_H
