// The refresh listener: a "refresh" message to a live window after a device
// restore, nothing to a destroyed one, which also ends the listener.
#include <gtest/gtest.h>

#include "game/screens/kesTextureRefreshListener.h"
#include "tests/game/GameLibraryTestSupport.h"

namespace {

typedef GameLibraryTest RefreshListenerTest;

TEST_F(RefreshListenerTest, RefreshReachesALiveWindowOnEveryRestore) {
    auto* window = new TProbe<TWindow>("map");
    window->consumeMessages = true;
    screen->AddChild(window, false);
    std::shared_ptr<bool> alive;
    AddTextureRefreshListener(alive, window);  // no framework: no list to join
    ASSERT_TRUE(alive);
    EXPECT_TRUE(*alive);

    TTaskList restoreListeners;
    restoreListeners.Add(new kesTextureRefreshListener(alive, window));
    ProbeJournal().clear();
    restoreListeners.RunAll(0);
    restoreListeners.RunAll(0);
    EXPECT_EQ((std::vector<std::string>{"map message 2000 refresh", "map message 2000 refresh"}),
              ProbeJournal());
    EXPECT_EQ(1u, restoreListeners.GetCount());

    // The window goes: its destructor clears the flag.
    *alive = false;
    screen->RemoveChild(window);
    delete window;
    ProbeJournal().clear();
    restoreListeners.RunAll(0);
    EXPECT_TRUE(ProbeJournal().empty());
    EXPECT_EQ(0u, restoreListeners.GetCount());
}

TEST_F(RefreshListenerTest, AListenerWithoutWindowOrFlagEndsAtOnce) {
    kesTextureRefreshListener noWindow(std::make_shared<bool>(true), nullptr);
    EXPECT_FALSE(noWindow.Run());
    kesTextureRefreshListener noFlag(std::shared_ptr<bool>(), screen);
    EXPECT_FALSE(noFlag.Run());
}

}  // namespace
