// The demo's pause dialog (ui/pausedialog.lua with ui/widgets.lua, as they
// ship) as the screens whose windows open it on Escape - the map and the
// port - open it in a dialog that OpenDialog runs, with a picture in front
// of the screen's window as the harbour's layout has: Escape opens the
// dialog and it stays open (that Escape was the screen's, not the
// dialog's); Escape or Enter there resumes.
#include <string>

#include "framework/core/TEvent.h"
#include "framework/windows/TModalWindow.h"
#include "game/screens/TMap.h"
#include "game/screens/TPort.h"
#include "game/script/KesLibrary.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

const int32_t kEscape = 27;
const int32_t kEnter = 13;

class PauseDialogLayoutTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        RegisterKesLibrary();
        manager->AddWindowType("Map", &TMap::Create);
        manager->AddWindowType("Port", &TPort::Create);
        for (const char* name : {"ui/widgets.lua", "ui/pausedialog.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
    }

    // A key as the pump delivers it: down, its character, up.
    void Key(int32_t key) {
        Pump(kEventKeyDown, 0, 0, key);
        Pump(kEventChar, 0, 0, key);
        Pump(kEventKeyUp, 0, 0, key);
        Turns(4);
    }

    void PauseAndResume(const char* type);

    bool Paused() {
        TModalWindow* top = manager->GetTopModal();
        return top && top->GetName() == str("ui/pausedialog.lua") && top->FindChild("resume", -1);
    }
};

// The screen's window of the type in the dialog that OpenDialog runs;
// Escape pauses and Escape, then Enter, resume.
void PauseDialogLayoutTest::PauseAndResume(const char* type) {
    AddFile("screen.lua", std::string("MakeDialog{ ") + type +
                              "{ name = 'screen', x = 0, y = 0, w = 480, h = 360 },"
                              " Bitmap{ name = 'picture', x = 0, y = 0, w = 480, h = 360 } }");
    StartMain("ReadFile('ui/widgets.lua') gScreens = 0"
              " while true do OpenDialog('screen.lua') gScreens = gScreens + 1 end");
    Turns(3);
    ASSERT_NE(nullptr, screen->FindChild("screen", -1));
    for (int32_t resume : {kEscape, kEnter}) {
        Key(kEscape);
        EXPECT_TRUE(Paused()) << "Escape on the screen";
        Key(resume);
        EXPECT_FALSE(Paused()) << "key " << resume << " in the pause dialog";
        EXPECT_NE(nullptr, screen->FindChild("screen", -1));
    }
    // Neither key closed the screen's own dialog.
    EXPECT_EQ("0", Eval("gScreens"));
}

TEST_F(PauseDialogLayoutTest, EscapeOnTheMapPausesUntilResumed) { PauseAndResume("Map"); }

TEST_F(PauseDialogLayoutTest, EscapeInTheHarbourPausesUntilResumed) { PauseAndResume("Port"); }

}  // namespace
