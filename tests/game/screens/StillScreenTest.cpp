// A game screen without a ledger panel presents no frame while it stands
// still: the redraw task forces frames only while a ledger lives. So every
// change that alters what a window shows has to mark the frame dirty itself,
// whatever makes it (a script, a fader, a sprite's own animation). Each case
// changes one thing on a still screen and reads that a frame was presented;
// setting what is already shown presents none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TSpriteHost.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "game/program/TRedrawTask.h"
#include "game/screens/TRectangle.h"
#include "game/screens/TSpriteWidget.h"
#include "game/script/KesLibrary.h"
#include "game/state/LedgerState.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

// The main loop's task list as the animated sprites' host: their scripts run
// with the loop's other tasks.
class LoopSpriteHost : public TSpriteHost {
public:
    TTaskList* GetTaskList() override { return tasks; }
    TTaskList* tasks = nullptr;
};

// Two 8 x 8 frames; DoAnim stands still, the other functions change the
// picture 100 ms after they start.
const char kAnimation[] =
    "<sequence><img name=\"sheet.png\"/><framelist>"
    "<frame x=\"0\" y=\"0\" w=\"8\" h=\"8\" regx=\"4\" regy=\"4\"/>"
    "<frame x=\"8\" y=\"0\" w=\"8\" h=\"8\" regx=\"4\" regy=\"4\"/>"
    "</framelist><script>"
    "function DoAnim() end "
    "function Wave() pause(100) SetCurrentFrame(1) end "
    "function Fade() pause(100) SetAlpha(0.5) end "
    "</script></sequence>";

class StillScreenTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        spriteHost.tasks = &appTasks;
        previousSpriteHost = SetSpriteHost(&spriteHost);
        RegisterKesLibrary();
        manager->AddWindowType("Sprite", &TSpriteWidget::Create);
        manager->AddWindowType("Rectangle", &TRectangle::Create);
        files.Add("anims/sheet.png", imagefix::MakeRgbaPng(16, 8, [](uint32_t x, uint32_t) {
                      return 0xFF000000u | x;
                  }));
        files.Add("anims/wave.xml", imagefix::Bytes(kAnimation, kAnimation + sizeof(kAnimation) - 1));
        AddTexture("pic_a", 20, 10);
        AddTexture("pic_b", 30, 10);
        // The game's redraw task, as the game starts it; no ledger lives.
        ASSERT_TRUE(GetLedgers().empty());
        redraw = new TRedrawTask();
        redraw->SetFrameRate(10);
        appTasks.Add(redraw);
        manager->DoLuaString(screen,
                             "MakeDialog{"
                             " Text{ name = 'words', x = 0, y = 0, w = 200, h = 20,"
                             "  label = '#one<br>two<br>three<br>four' },"
                             " Text{ name = 'empty', x = 0, y = 30, w = 200, h = 20, label = '#' },"
                             " Bitmap{ name = 'picture', x = 0, y = 60, image = 'pic_a' },"
                             " Rectangle{ name = 'box', x = 0, y = 80, w = 40, h = 20,"
                             "  color = { 1, 0, 0, 1 }, alpha = 0.5 },"
                             " Window{ name = 'panel', x = 100, y = 100, w = 50, h = 50 },"
                             " Sprite{ name = 'flag', x = 300, y = 300, w = 8, h = 8 } }");
        words = FindTextWindow(screen, "words");
        empty = FindTextWindow(screen, "empty");
        picture = TImage::Cast(screen->FindChild("picture", -1));
        box = KindCast<TRectangle>(screen->FindChild("box", -1));
        panel = screen->FindChild("panel", -1);
        TSpriteWidget* flag = KindCast<TSpriteWidget>(screen->FindChild("flag", -1));
        ASSERT_TRUE(words && empty && picture && box && panel && flag);
        sprite = flag->GetSprite();
        std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get("anims/wave.xml");
        ASSERT_TRUE(animation);
        sprite->SetImage(animation);
        sprite->Play("DoAnim");
    }
    void TearDown() override {
        sprite.reset();
        GameScreenTest::TearDown();
        appTasks.Clear();
        SetSpriteHost(previousSpriteHost);
    }

    int Frames() const {
        return static_cast<int>(std::count(screenHost.calls.begin(), screenHost.calls.end(), "EndDraw present"));
    }
    // Main-loop turns at 1 ms steps for ms; the frames presented meanwhile.
    int FramesOver(int ms) {
        const int before = Frames();
        for (int i = 0; i < ms; ++i) Turn(1);
        return Frames() - before;
    }

    LoopSpriteHost spriteHost;
    TSpriteHost* previousSpriteHost = nullptr;
    imagefix::MemoryFiles files;
    TRedrawTask* redraw = nullptr;  // owned by the task list
    TText* words = nullptr;
    TText* empty = nullptr;
    TImage* picture = nullptr;
    TRectangle* box = nullptr;
    TWindow* panel = nullptr;
    std::shared_ptr<TAnimatedSprite> sprite;
};

TEST_F(StillScreenTest, EveryChangeOfWhatAWindowShowsPresentsAFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // Doing it once more shows nothing new, so it presents nothing.
        bool againIsStill;
    } cases[] = {
        {"text opacity", [&] { words->SetAlpha(0.5f); }, true},
        {"text label", [&] { words->SetLabel("other"); }, true},
        {"label of an empty text", [&] { empty->SetLabel("now"); }, true},
        {"text start line", [&] { Run("kesSetStartLine('words', 1.5)"); }, true},
        {"text rotation", [&] { words->SetRotation(90, 0, 0); }, false},
        {"picture", [&] { picture->SetTexture(screenHost.textures["pic_b"], 1); }, false},
        {"picture opacity", [&] { picture->SetAlpha(0.5f); }, false},
        {"rectangle opacity", [&] { box->SetAlpha(0.25f); }, true},
        {"position", [&] { panel->SetPosition(120, 100); }, false},
        {"size", [&] { panel->SetSize(60, 60); }, false},
        {"visibility", [&] { WindowSetVisible(panel, false); }, true},
        {"window added", [&] { manager->DoLuaString(screen, "MakeDialog{ Window{ name = 'late', w = 5, h = 5 } }"); },
         false},
        {"sprite animation's frame", [&] { sprite->Play("Wave"); }, true},
        {"sprite animation's opacity", [&] { sprite->Play("Fade"); }, true},
    };
    ASSERT_GT(FramesOver(100), 0) << "the screen's first frame";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, FramesOver(300)) << "the screen did not stand still";
        c.change();
        EXPECT_GT(FramesOver(300), 0) << "no frame after the change";
        if (c.againIsStill) {
            c.change();
            EXPECT_EQ(0, FramesOver(300)) << "a frame though nothing changed";
        }
    }
    EXPECT_EQ(1, sprite->GetFrame());
    EXPECT_EQ(0.5f, sprite->GetParams().alpha);
}

// A sprite animation whose window is gone tells no one: the animation may
// hold its sprite longer than the widget lives.
TEST_F(StillScreenTest, AnimationOfAClosedWidgetMarksNothing) {
    TWindow* flag = screen->FindChild("flag", -1);
    ASSERT_NE(nullptr, flag);
    ASSERT_NE(nullptr, sprite->GetWatcher());
    sprite->Play("Wave");
    screen->RemoveChild(flag);
    delete flag;
    EXPECT_EQ(nullptr, sprite->GetWatcher());
    FramesOver(20);  // the frame without the widget
    // The animation changes its frame 100 ms after it started.
    EXPECT_EQ(0, FramesOver(300));
    EXPECT_EQ(1, sprite->GetFrame()) << "the animation ran on";
}

}  // namespace
