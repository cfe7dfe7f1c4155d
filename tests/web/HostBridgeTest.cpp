// The host bridge's rules over a recording platform: modes, SessionReady,
// pause and resume, the mute rule and the paused time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/ProgramObjects.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/web/FakeHostBridgeSystem.h"

namespace {

// Drives the host bridge with scripted steps and checks what the recording fake saw: the pause
// flag, master volume, paused ticks, posted pieces and cursor calls. The bridge functions take no
// object, so mode and pause state are shared behind them, and a fake is built before any mode is
// set. The step table covers the combinations of mode, pause and mute. The tests after it look at
// single effects, such as a pause that is still running, sound that starts late and the pause
// clock.
enum TMode { kNoMode, kTpz, kVantro, kBoth, kParentHost };

// kBoth raises both flags, while kParentHost combines the first flag with a "-pq=" command line.
// kNoMode matches no branch, so nothing is set.
void SetMode(TMode mode) {
    if (mode == kTpz || mode == kBoth || mode == kParentHost) SetTPZMode();
    if (mode == kVantro || mode == kBoth) SetVantroMode();
    if (mode == kParentHost) SetProgramCommandLine("game.exe -pq=abc -wnd=1234");
}

// One step of a sequence: "R" SendSessionReady, "C<n>" OnHostCommand(n),
// "T<n>" ticks advance by n, "V<x>" SetGameMasterVolume(x).
void RunSteps(FakeHostBridgeSystem& sys, const std::vector<std::string>& steps) {
    // A step needs at least its letter, because substr(1) throws on an empty string.
    for (const std::string& step : steps) {
        const std::string arg = step.substr(1);
        switch (step[0]) {
        case 'R': SendSessionReady(); break;
        case 'C': OnHostCommand(std::stoi(arg), 0); break;
        case 'T': sys.ticks += static_cast<uint32_t>(std::stoul(arg)); break;
        case 'V': SetGameMasterVolume(std::stof(arg)); break;
        // FAIL returns from RunSteps only, so the remaining steps are skipped but the caller still
        // checks its expectations.
        default: FAIL() << "bad step " << step;
        }
    }
}

struct SequenceCase {
    const char* name;
    TMode mode;
    std::vector<std::string> steps;
    bool paused;
    float volume;          // master volume at the end (starts at 0.6)
    // Ticks spent paused, including a pause that is still running: "R", "T40" gives 40.
    uint32_t pausedTime;
    size_t piecesPosted;
};

TEST(HostBridgeTest, CommandSequences) {
    // Each case expects volume 0.6, no pause and no flags left from the case before. In "pauses
    // add up", ready pauses for 5 ticks, then C4 pauses for 10 until C6, 20 until C9 and 1 until
    // C10, which makes 36. In "mute off restores", V0.4 is heard, C4 silences, C5 leaves the
    // host's mute in force and C3 brings back 0.4.
    const SequenceCase cases[] = {
        {"outside host mode nothing acts", kNoMode,
         {"R", "C4", "T50", "C2", "C7", "C3", "V0.3"}, false, 0.3f, 0, 0},
        {"tpz: ready pauses and silences", kTpz, {"R", "T40"}, true, 0.0f, 40, 4},
        {"tpz: ready is sent once", kTpz, {"R", "R", "C5", "R"}, false, 0.0f, 0, 4},
        {"tpz: pause off resumes but stays silent until start", kTpz,
         {"R", "T30", "C5", "T100"}, false, 0.0f, 30, 4},
        {"tpz: start alone resumes and unmutes", kTpz, {"R", "T25", "C7"}, false, 0.6f, 25, 4},
        {"tpz: start while the host mutes stays silent", kTpz,
         {"R", "C2", "C7"}, false, 0.0f, 0, 4},
        {"tpz: mute during a pause, pause off, still silent", kTpz,
         {"R", "C7", "C4", "C2", "C5"}, false, 0.0f, 0, 4},
        {"tpz: mute off restores the volume of the silence's start", kTpz,
         {"R", "C7", "V0.4", "C4", "C2", "C5", "C3"}, false, 0.4f, 0, 4},
        {"pause on twice, off once: counted from the first", kTpz,
         {"R", "C7", "C4", "T10", "C4", "T15", "C5", "T100"}, false, 0.6f, 25, 4},
        {"pauses add up", kTpz,
         {"R", "T5", "C7", "C4", "T10", "C6", "C4", "T20", "C9", "C4", "T1", "C10"},
         false, 0.6f, 36, 4},
        {"pause off with no pause changes nothing", kTpz,
         {"R", "C7", "C5", "C5"}, false, 0.6f, 0, 4},
        {"menu, restart and unknown codes only run the mute rule", kTpz,
         {"R", "C1", "C8", "C0", "C11", "C-3"}, true, 0.0f, 0, 4},
        {"game volume while silent changes only what comes back", kTpz,
         {"R", "V0.2", "C7"}, false, 0.2f, 0, 4},
        {"game volume while heard applies at once", kTpz,
         {"R", "C7", "V0.9"}, false, 0.9f, 0, 4},
        {"vantro: ready without pause, heard at once", kVantro, {"R", "T40"}, false, 0.6f, 0, 4},
        {"vantro: host mute silences, mute off restores", kVantro,
         {"R", "C2", "T5", "C3"}, false, 0.6f, 0, 4},
        {"vantro: host pause silences", kVantro, {"R", "C4", "T8"}, true, 0.0f, 8, 4},
        {"both flags: vantro decides", kBoth, {"R", "C5"}, false, 0.6f, 0, 4},
        {"-pq=: ready only starts, nothing posted", kParentHost,
         {"R", "T50"}, false, 0.6f, 0, 0},
        {"-pq=: commands act as in tpz", kParentHost,
         {"R", "C4", "T12", "C2", "C6"}, false, 0.0f, 12, 0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostBridgeSystem sys;
        SetMode(c.mode);
        RunSteps(sys, c.steps);
        EXPECT_EQ(c.paused, IsHostPaused());
        EXPECT_FLOAT_EQ(c.volume, sys.volume);
        EXPECT_EQ(c.pausedTime, GetHostPausedTime());
        EXPECT_EQ(c.piecesPosted, sys.pieces.size());
        // However often "R" occurs, the four pieces must join to exactly one text. Cases that post
        // nothing have no text to compare.
        if (c.piecesPosted) {
            EXPECT_EQ(std::vector<std::string>{kSessionReadyScript}, sys.PostedTexts());
        }
    }
}

TEST(HostBridgeTest, OutsideHostModeTheVolumeIsNeverTouched) {
    FakeHostBridgeSystem sys;
    // The range covers the known codes and values on both sides of them, so an unknown code is
    // also shown to do nothing here.
    for (int code = -1; code <= 12; ++code) OnHostCommand(code, 77);
    SendSessionReady();
    UpdateHostMute();  // only reached through commands in the program
    EXPECT_EQ(0, sys.volumeWrites);
    EXPECT_TRUE(sys.calls.empty());
    EXPECT_FALSE(IsHostPaused());
    EXPECT_EQ(0u, GetHostPausedTime());
}

TEST(HostBridgeTest, NoHostWindowAtReadyRunsUnpausedInsteadOfWaitingForever) {
    FakeHostBridgeSystem sys;
    // Without a window nobody could send the command that ends the pause, so ready must not begin
    // one.
    sys.hostWindow = false;
    SetTPZMode();
    SendSessionReady();
    EXPECT_TRUE(sys.pieces.empty());
    EXPECT_FALSE(IsHostPaused());
    // Started: the game is heard.
    OnHostCommand(kHostGameMenu, 0);
    EXPECT_FLOAT_EQ(0.6f, sys.volume);
}

TEST(HostBridgeTest, ARunningPauseCountsSoTheClockStandsStill) {
    FakeHostBridgeSystem sys;
    SetTPZMode();
    SendSessionReady();
    // The game's time is ticks minus paused time. Each 333 added to the ticks must also be added
    // to the paused time, so the difference stays constant before the pause has ended.
    uint32_t appTimeBefore = sys.ticks - GetHostPausedTime();
    for (int i = 0; i < 5; ++i) {
        sys.ticks += 333;
        EXPECT_EQ(appTimeBefore, sys.ticks - GetHostPausedTime());
    }
    OnHostCommand(kHostPauseOff, 0);
    EXPECT_EQ(appTimeBefore, sys.ticks - GetHostPausedTime());
    // With the pause over, ticks count for the game again, so the difference grows by the full 10.
    sys.ticks += 10;
    EXPECT_EQ(appTimeBefore + 10, sys.ticks - GetHostPausedTime());
}

TEST(HostBridgeTest, CursorAndCaptureCalls) {
    {
        FakeHostBridgeSystem sys;
        SetTPZMode();
        SendSessionReady();
        OnHostCommand(kHostPauseOff, 0);
        OnHostCommand(kHostPauseOff, 0);
        OnHostCommand(kHostPauseOn, 0);  // capture is left alone outside "-pq="
        OnHostCommand(kHostPauseOn, 0);
        // Ready gives the first "Arrow", the first pause off "GameCursor" and the first pause on
        // the second "Arrow". The repeated commands add no call.
        EXPECT_EQ((std::vector<std::string>{"Arrow", "GameCursor", "Arrow"}), sys.calls);
    }
    {
        FakeHostBridgeSystem sys;
        SetMode(kParentHost);
        OnHostCommand(kHostPauseOn, 0);
        EXPECT_EQ((std::vector<std::string>{"ReleaseCapture", "Arrow"}), sys.calls);
    }
}

TEST(HostBridgeTest, NoSoundYetMeansNothingToHoldAndALaterCommandHoldsIt) {
    FakeHostBridgeSystem sys;
    // With no sound there is no volume to save or silence, so ready must leave the silence undone
    // instead of recording it as done.
    sys.hasSound = false;
    SetTPZMode();
    SendSessionReady();
    EXPECT_EQ(0, sys.volumeWrites);
    sys.hasSound = true;
    // This command does not end the pause. It only runs the mute rule again, which now finds the
    // sound and silences it.
    OnHostCommand(kHostGameMenu, 0);
    EXPECT_FLOAT_EQ(0.0f, sys.volume);
    OnHostCommand(kHostGameStart, 0);
    EXPECT_FLOAT_EQ(0.6f, sys.volume);
}

TEST(HostBridgeTest, HostPauseClockPausesWithTheHostAndRestartsOnGameStart) {
    FakeAppClock appClock(5000);
    FakeHostBridgeSystem sys;
    // The clock is a reference to one shared object, so the test resets it before use and again at
    // the end.
    TClock& clock = GetHostPauseClock();
    clock.Reset();
    clock.Resume();
    appClock.Advance(100);
    SetTPZMode();
    SendSessionReady();
    EXPECT_TRUE(clock.IsPaused());
    appClock.Advance(100);
    OnHostCommand(kHostPauseOff, 0);
    // Only the 100 before the pause count; the 100 that passed during it do not.
    EXPECT_EQ(100u, clock.Now());  // a plain resume leaves it paused
    OnHostCommand(kHostGameStart, 0);
    EXPECT_FALSE(clock.IsPaused());
    // Game start sets the clock back to 0 as well as running it, so the earlier 100 is gone.
    EXPECT_EQ(0u, clock.Now());
    appClock.Advance(30);
    EXPECT_EQ(30u, clock.Now());
    clock.Reset();
}

}  // namespace
