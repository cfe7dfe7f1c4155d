// Animation windows: the period from "fps" and "ticktime", the frame kept
// dirty each period, and standing still while a dialog covers the layer.
#include "framework/windows/TAnimationWindow.h"
#include "framework/windows/TWindowAnim.h"
#include "tests/framework/windows/TextureTestHost.h"

namespace {

class TAnimationWindowTest : public WindowTest {
protected:
    // A new animation window on the screen, set up from the description.
    TAnimationWindow* Make(const std::string& description) {
        TAnimationWindow* window = new TAnimationWindow();
        screen->AddChild(window, true);
        TWindowStyle* style = styles.Make(description);
        window->Init(style);
        delete style;
        return window;
    }

    // Draws a frame, so the manager is clean.
    void Settle() {
        clock.Advance(20);
        manager->DrawFrame();
        ASSERT_FALSE(manager->IsDirty());
    }

    StyleMaker styles;
};

TEST_F(TAnimationWindowTest, PeriodFromFpsAndTicktime) {
    struct Case {
        const char* description;
        uint32_t period;
    } cases[] = {
        {"{}", 0},
        {"{ fps = 20 }", 50},
        {"{ fps = 3 }", 333},                    // truncated
        {"{ fps = 20, ticktime = 200 }", 200},   // ticktime wins
        {"{ ticktime = 75 }", 75},
        {"{ fps = 1001 }", 0},                   // above 1000: no animation
        {"{ fps = 2000, ticktime = 30 }", 30},
        {"{ fps = 20.9 }", 50},                  // fps taken as a whole number
        {"{ fps = -4 }", 0},                     // negative counts as 0
        {"{ ticktime = -1 }", 0},
        {"{ ticktime = 1e12 }", UINT32_MAX},     // clamped, never undefined
    };
    for (const Case& c : cases) {
        TAnimationWindow* window = Make(c.description);
        EXPECT_EQ(window->GetPeriod(), c.period) << c.description;
        // Only a period starts the task.
        EXPECT_EQ(screen->GetTaskList()->GetCount(), c.period != 0 ? 1u : 0u) << c.description;
        screen->RemoveChild(window);
        delete window;
        screen->ClearTasks();
    }
}

TEST_F(TAnimationWindowTest, ConstructorPeriodIsKeptWithoutKeys) {
    TAnimationWindow* window = new TAnimationWindow(50);
    screen->AddChild(window, true);
    TWindowStyle* style = styles.Make("{ fps = 0 }");
    window->Init(style);
    delete style;
    EXPECT_EQ(window->GetPeriod(), 50u);
    EXPECT_EQ(screen->GetTaskList()->GetCount(), 1u);
}

TEST_F(TAnimationWindowTest, DirtiesEachPeriodFromNowWithoutCatchingUp) {
    TAnimationWindow* window = Make("{ ticktime = 50 }");
    Settle();
    clock.Advance(25);
    screen->RunTasks(0);
    EXPECT_FALSE(manager->IsDirty());  // counted from Init: not due yet
    clock.Advance(30);
    screen->RunTasks(0);
    EXPECT_TRUE(manager->IsDirty());
    Settle();
    clock.Advance(50);
    screen->RunTasks(0);
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_NE(window->GetAnimation(), nullptr);  // the task goes on
}

TEST_F(TAnimationWindowTest, StandsStillUnderADialog) {
    Make("{ fps = 20 }");
    Settle();
    PushDialog("dialog", 10, 10, 100, 100);
    Settle();
    for (int i = 0; i < 5; ++i) {
        clock.Advance(100);
        screen->RunTasks(0);
        EXPECT_FALSE(manager->IsDirty()) << "period " << i;
    }
    manager->PopModal(str("dialog"));
    Settle();
    clock.Advance(60);
    screen->RunTasks(0);
    EXPECT_TRUE(manager->IsDirty());
}

TEST_F(TAnimationWindowTest, IdentityAndCreation) {
    TWindow* window = TAnimationWindow::Create();
    EXPECT_STREQ(window->GetClassName(), "TAnimationWindow");
    EXPECT_EQ(TAnimationWindow::ClassId(), MakeClassId(&TAnimationWindow::Create));
    EXPECT_TRUE(window->IsKindOf(TWindow::ClassId()));
    EXPECT_TRUE(window->IsKindOf(TAnimationWindow::ClassId()));
    EXPECT_FALSE(window->IsKindOf(TModalWindow::ClassId()));
    EXPECT_EQ(KindCast<TAnimationWindow>(window)->GetPeriod(), 0u);
    delete window;
}

}  // namespace
