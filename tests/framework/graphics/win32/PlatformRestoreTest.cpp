// Lost-device recovery, the out-of-video-memory switch and the display
// settings file, over the DirectDraw test double and a temporary common
// folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

const char kBoxReconfiguring[] =
    "Your video card doesn't have enough memory in the current mode. Changing to another mode. "
    "This setting will be saved so you won't see this box again. This will take less than a "
    "minute. Press OK to continue.";
const char kBoxOutOfMemory[] =
    "You cannot run this application at your current screen resolution or bit depth (out of "
    "memory). Change your display settings and run again. Closing other applications might "
    "also help.";

class PlatformRestoreTest : public DisplayFixture {
protected:
    // A windowed display that has shown n frames.
    void WorkingDisplay(int frames = 3) {
        SetUpWindowed();
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(Renderer()->BeginDraw(false));
            Renderer()->EndDraw(false);
        }
        world->calls.clear();
        host.traces.clear();
        host.sleeps.clear();
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(common->Path("display.xml"), std::ios::binary) << text;
    }
    std::string ReadSettings() {
        std::ifstream in(common->Path("display.xml"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string plain;
        for (char c : s.str())
            if (c != '\r') plain += c;
        return plain;
    }
};

TEST_F(PlatformRestoreTest, ReentryMarksAndSleeps) {
    WorkingDisplay();
    Data()->mInRestore = true;
    Platform()->Restore();
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ(std::vector<uint32_t>{50}, host.sleeps);
    EXPECT_FALSE(world->Has("dd.TestCooperativeLevel"));
    Data()->mInRestore = false;
}

TEST_F(PlatformRestoreTest, MinimisedWindowWaits) {
    WorkingDisplay();
    host.minimised = true;
    Platform()->Restore();
    EXPECT_EQ(std::vector<uint32_t>{50}, host.sleeps);
    EXPECT_TRUE(world->calls.empty());
    EXPECT_FALSE(Data()->mInRestore);
}

TEST_F(PlatformRestoreTest, WithoutADisplayTheDisplayIsSetUpQuietly) {
    MakeRenderer();
    host.foreground = HWND(1);
    world->Inject("DirectDrawCreateEx", E_FAIL);
    Platform()->SetDisplay(480, 360, false, false, false, false);
    ASSERT_FALSE(Platform()->IsDeviceReady());
    host.traces.clear();
    Platform()->Restore();
    EXPECT_TRUE(host.HasTrace("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()"));
    EXPECT_TRUE(Platform()->IsDeviceReady());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PlatformRestoreTest, LostRightAfterSetUpSetsTheDisplayUpAgain) {
    WorkingDisplay(2);
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_TRUE(
        host.HasTrace("TPlatformData::Restore: Working count too small (2). Calling SetDisplay()"));
    EXPECT_EQ(2, world->directDrawCreated);
    EXPECT_FALSE(world->Has("dd.RestoreAllSurfaces"));
    EXPECT_TRUE(Platform()->IsDeviceReady());

    // A hidden window only marks the display again.
    host.visible = false;
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_EQ(2, world->directDrawCreated);
    EXPECT_TRUE(Data()->mNeedsRestore);
}

TEST_F(PlatformRestoreTest, WorkingDisplayRestoresItsSurfaces) {
    WorkingDisplay();
    const int restoreWalks = host.restoreWalks;
    const int dirty = host.dirty;
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_TRUE(world->Has("dd.RestoreAllSurfaces"));
    EXPECT_FALSE(Data()->mNeedsRestore);
    EXPECT_EQ(0u, Data()->mWorkingCount);
    EXPECT_EQ(restoreWalks + 1, host.restoreWalks);
    EXPECT_GE(host.dirty, dirty + 2);
    EXPECT_EQ(1, world->directDrawCreated);
    EXPECT_TRUE(Platform()->IsDeviceReady());
}

TEST_F(PlatformRestoreTest, RestoreAllSurfacesFailuresSetTheDisplayUp) {
    struct Case {
        HRESULT result;
        const char* trace;
    } cases[] = {
        {DDERR_WRONGMODE,
         "Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay."},
        {DDERR_GENERIC, "RestoreAllSurfaces failed!\n"},
    };
    WorkingDisplay();
    int made = world->directDrawCreated;
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Renderer()->BeginDraw(false));
            Renderer()->EndDraw(false);
        }
        host.traces.clear();
        world->Inject("dd.RestoreAllSurfaces", c.result);
        Platform()->MarkNeedsRestore();
        Platform()->Restore();
        EXPECT_TRUE(host.HasTrace(c.trace)) << c.trace;
        EXPECT_EQ(++made, world->directDrawCreated) << c.trace;
        EXPECT_TRUE(Platform()->IsDeviceReady()) << c.trace;
    }
}

TEST_F(PlatformRestoreTest, CooperativeLevelRounds) {
    WorkingDisplay();

    // Another program holds exclusive mode: one 100 ms wait, no set-up.
    world->Inject("dd.TestCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET);
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_EQ(std::vector<uint32_t>{100}, host.sleeps);
    EXPECT_EQ(1, world->directDrawCreated);

    // Not exclusive, and taking exclusive mode works: trace and set-up.
    host.sleeps.clear();
    world->Inject("dd.TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE);
    Platform()->Restore();
    EXPECT_TRUE(world->Has("dd.SetCooperativeLevel 11"));
    EXPECT_TRUE(host.HasTrace("Restore: Test Cooperative level failed. Calling SetDisplay"));
    EXPECT_EQ(2, world->directDrawCreated);
    EXPECT_EQ(std::vector<uint32_t>{100}, host.sleeps);

    // Exclusive mode keeps being refused: five waits, then give up.
    host.sleeps.clear();
    world->Inject("dd.TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE);
    world->Inject("dd.SetCooperativeLevel", DDERR_NOEXCLUSIVEMODE, 5);
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_EQ(std::vector<uint32_t>(5, 100), host.sleeps);
    EXPECT_EQ(2, world->directDrawCreated);

    // Any other error is not asked again: five waits as well.
    host.sleeps.clear();
    world->calls.clear();
    world->Inject("dd.TestCooperativeLevel", DDERR_GENERIC);
    Platform()->Restore();
    EXPECT_EQ(std::vector<uint32_t>(5, 100), host.sleeps);
    EXPECT_EQ(1, world->Count("dd.TestCooperativeLevel"));
    EXPECT_FALSE(world->Has("dd.SetCooperativeLevel"));

    // A wrong mode goes straight to a set-up; a hidden window stops at once.
    host.sleeps.clear();
    world->Inject("dd.TestCooperativeLevel", DDERR_WRONGMODE);
    Platform()->Restore();
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(3, world->directDrawCreated);
    host.visible = false;
    world->Inject("dd.TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE);
    Platform()->MarkNeedsRestore();
    Platform()->Restore();
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(3, world->directDrawCreated);
}

TEST_F(PlatformRestoreTest, OutOfVideoMemorySwitchesOncePerRun) {
    WorkingDisplay();
    Platform()->OutOfVideoMemory();
    Platform()->OutOfVideoMemory();
    EXPECT_EQ(1, host.CountTrace("OutOfVideoMemory triggered!"));
    EXPECT_TRUE(Data()->mLowMemoryVideo);
    EXPECT_TRUE(Data()->mReconfigure);
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ("<Settings\n    LowMemoryVideo=\"1\">\n</Settings>\n", ReadSettings());

    // The restore that follows sets the display up again: the box, then
    // full screen at 16 bits.
    Platform()->Restore();
    EXPECT_TRUE(host.HasTrace("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()"));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(window, host.boxes[0].owner);
    EXPECT_EQ(kBoxReconfiguring, host.boxes[0].text);
    EXPECT_EQ("Reconfiguring", host.boxes[0].caption);
    EXPECT_EQ(0x30u, host.boxes[0].type);
    EXPECT_FALSE(Data()->mReconfigure);
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 480x360x16"));
    EXPECT_TRUE(Platform()->IsDeviceReady());
}

TEST_F(PlatformRestoreTest, OutOfVideoMemoryReachedThroughTheFramework) {
    WorkingDisplay();
    // A draw that runs out of video memory reports it, which switches modes.
    world->Inject("device.DrawPrimitive", DDERR_OUTOFVIDEOMEMORY);
    ASSERT_TRUE(Renderer()->BeginDraw(false));
    Renderer()->FillRect(TRect(0, 0, 10, 10), TVec4(1, 1, 1, 1), nullptr);
    Renderer()->EndDraw(false);
    EXPECT_TRUE(host.HasTrace("DrawVertices out of video memory"));
    EXPECT_TRUE(host.HasTrace("OutOfVideoMemory triggered!"));
    EXPECT_TRUE(Data()->mLowMemoryVideo);
}

TEST_F(PlatformRestoreTest, WithoutDirect3DNothingSwitches) {
    MakeRenderer();
    Platform()->OutOfVideoMemory();
    EXPECT_FALSE(Data()->mLowMemoryVideo);
    EXPECT_FALSE(host.HasTrace("OutOfVideoMemory triggered!"));
}

TEST_F(PlatformRestoreTest, SettingsFileIsReadAtStart) {
    struct Case {
        const char* text;
        bool traced, on;
    } cases[] = {
        {"<Settings LowMemoryVideo=\"1\"/>", true, true},
        {"<Settings LowMemoryVideo=\"0\"/>", true, false},
        {"<Other LowMemoryVideo=\"1\"/>", false, false},
    };
    for (const Case& c : cases) {
        WriteSettings(c.text);
        host.traces.clear();
        MakeRenderer();
        EXPECT_EQ(c.traced, host.HasTrace("Low memory video card setting enabled!")) << c.text;
        EXPECT_EQ(c.on, Data()->mLowMemoryVideo) << c.text;
        TRenderer::Destroy();
    }
}

TEST_F(PlatformRestoreTest, ParentHostModeNeverReadsTheFileButWritesIt) {
    WriteSettings("<Settings LowMemoryVideo=\"1\"/>");
    host.parentHostMode = true;
    SetUpWindowed();
    EXPECT_FALSE(Data()->mLowMemoryVideo);
    EXPECT_FALSE(host.HasTrace("Low memory video card setting enabled!"));
    WriteSettings("");
    Platform()->OutOfVideoMemory();
    EXPECT_EQ("<Settings\n    LowMemoryVideo=\"1\">\n</Settings>\n", ReadSettings());
    // The set-up that follows ends the process.
    Platform()->Restore();
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(kBoxOutOfMemory, host.boxes[0].text);
    EXPECT_EQ(std::vector<int>{-1}, host.exits);
}

TEST_F(PlatformRestoreTest, MarksAndReadiness) {
    MakeRenderer();
    // No device: not ready, and asking marks the display.
    EXPECT_FALSE(Platform()->IsDeviceReady());
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ(host.now, Data()->mRestoreMarkTime);
    Platform()->RestoreAssets();
    EXPECT_TRUE(host.HasTrace("RestoreAssets: DX broken"));
    EXPECT_EQ(0, host.restoreWalks);

    // Throttled marks: at most one per 250 ms.
    Data()->mNeedsRestore = false;
    const uint32_t mark = host.now;
    host.now += 250;
    EXPECT_EQ(host.now, Platform()->MarkNeedsRestoreThrottled());
    EXPECT_EQ(mark, Data()->mRestoreMarkTime);
    EXPECT_FALSE(Data()->mNeedsRestore);
    host.now += 1;
    EXPECT_EQ(host.now, Platform()->MarkNeedsRestoreThrottled());
    EXPECT_EQ(host.now, Data()->mRestoreMarkTime);
    EXPECT_TRUE(Data()->mNeedsRestore);

    Data()->mWorkingCount = 7;
    Platform()->ResetWorkingCount();
    EXPECT_EQ(0u, Data()->mWorkingCount);
}

}  // namespace
