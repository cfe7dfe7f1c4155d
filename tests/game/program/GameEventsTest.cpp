// The main loop's event handling: quit, close requests with and without a
// script QuitGame, full-screen toggles and activation changes.
#include "game/program/GameEvents.h"

#include "framework/core/TAnimTask.h"
#include "framework/core/files/TPrefs.h"
#include "game/program/TGameOptions.h"
#include "game/program/TRedrawTask.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/game/GameTestSupport.h"

namespace {

TEvent MakeTypedEvent(int32_t type, int32_t param = 0) {
    TEvent event;
    MakeEvent(event, type, 0, 0, param, 0);
    return event;
}

class GameEventsTest : public ::testing::Test {
protected:
    FakeAppClock clock{5000};
    RecordingGameHost host;
    TRedrawTask redraw;
};

TEST_F(GameEventsTest, QuitEndsTheLoopAndGoesNowhere) {
    EXPECT_FALSE(HandleGameEvent(MakeTypedEvent(kEventQuit), &redraw));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventIdle), &redraw));
    EXPECT_EQ(std::vector<std::string>{"HandleEvent 1"}, host.calls);
}

TEST_F(GameEventsTest, CloseRequestAsksTheScripts) {
    // Without QuitGame: a kQuitNow message named "Quit" is posted.
    ASSERT_TRUE(host.Run("kQuitNow = 5 posted = nil "
                         "function CreateNamedMessage(kind, name) return kind .. ':' .. name end "
                         "function PostMessage(m) posted = m end"));
    EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventClose), &redraw));
    EXPECT_EQ("5:Quit", host.Eval("posted"));
    // With QuitGame: only QuitGame runs.
    ASSERT_TRUE(host.Run("posted = nil quits = 0 function QuitGame() quits = quits + 1 end"));
    EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventClose), &redraw));
    EXPECT_EQ("1", host.Eval("quits"));
    EXPECT_EQ("nil", host.Eval("posted"));
    // Both close events went on to the window manager.
    EXPECT_EQ((std::vector<std::string>{"HandleEvent 3", "HandleEvent 3"}), host.calls);
    EXPECT_STREQ(
        "if QuitGame then QuitGame() else PostMessage(CreateNamedMessage(kQuitNow, 'Quit')) end",
        kCloseRequestScript);
}

TEST_F(GameEventsTest, ActivationAsksTheForegroundNotTheEvent) {
    redraw.SetFrameRate(10);
    // Background (whatever the event's parameter says), twice.
    host.foreground = false;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventActivate, 1), &redraw));
        EXPECT_FALSE(redraw.IsEnabled());
        EXPECT_FALSE(redraw.IsScheduled());
    }
    // Foreground again, twice: rescheduled 100 ms from now each time.
    host.foreground = true;
    for (int i = 0; i < 2; ++i) {
        clock.Advance(30);
        EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventActivate, 0), &redraw));
        EXPECT_TRUE(redraw.IsEnabled());
        EXPECT_EQ(clock.Get() + 100, redraw.GetNextDue());
        EXPECT_EQ(10, redraw.GetFrameRate());
    }
    const std::vector<std::string> expected = {
        "PostMessage 1001 Deactivate", "PauseClock",  "HandleEvent 17",
        "PostMessage 1001 Deactivate", "PauseClock",  "HandleEvent 17",
        "PostMessage 1000 Activate",   "ResumeClock", "HandleEvent 17",
        "PostMessage 1000 Activate",   "ResumeClock", "HandleEvent 17",
    };
    EXPECT_EQ(expected, host.calls);
}

TEST_F(GameEventsTest, FullScreenToggleWithoutOptionsIsPassedOn) {
    // With options the state is stored (see TGameOptionsTest); without, the
    // event still reaches the window manager.
    EXPECT_TRUE(HandleGameEvent(MakeTypedEvent(kEventToggleFullscreen, 1), &redraw));
    EXPECT_EQ(std::vector<std::string>{"HandleEvent 18"}, host.calls);
}

class GameEventsOptionsTest : public GameFolderTest {
protected:
    void TearDown() override {
        TGameOptions::Destroy();
        GameFolderTest::TearDown();
    }
};

TEST_F(GameEventsOptionsTest, FullScreenToggleIsStoredAndSaved) {
    RecordingGameHost host;
    TRedrawTask redraw;
    TGameOptions::Create();
    TEvent toggle;
    MakeEvent(toggle, kEventToggleFullscreen, 0, 0, 0, 0);
    for (bool fullscreen : {true, false, true}) {
        host.fullscreen = fullscreen;
        EXPECT_TRUE(HandleGameEvent(toggle, &redraw));
        EXPECT_EQ(fullscreen ? 1 : 0, TGameOptions::Instance()->GetPrefs()->GetInt("fullscreen", -1, -1));
        // On disk at once: a second store reads it back.
        TPrefs reread("user:prefs.dat", false);
        EXPECT_EQ(fullscreen ? 1 : 0, reread.GetInt("fullscreen", -1, -1));
    }
    EXPECT_EQ("HandleEvent 18", host.calls.back());
}

}  // namespace
