// The demo's bakery (ui/bakery.lua with ui/widgets.lua and ui/story.lua, as
// they ship), visited as the player does: Buy clicked at its centre, the
// dialog's note read back. The trays bought count within one game and start
// again from none in the next.
#include <string>

#include "framework/core/TEvent.h"
#include "framework/windows/TText.h"
#include "game/script/KesLibrary.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class BakeryLayoutTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        RegisterKesLibrary();
        for (const char* name : {"ui/widgets.lua", "ui/story.lua", "ui/bakery.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
        // Each game visits the bakery twice; gGames counts the games begun.
        StartMain("ReadFile('ui/widgets.lua') ReadFile('ui/story.lua') gGames = 0"
                  " while true do NewGame() gGames = gGames + 1"
                  " OpenDialog('ui/bakery.lua') OpenDialog('ui/bakery.lua') end");
        Turns(3);
        ASSERT_EQ("1", Eval("gGames"));
    }

    // A player's click at the centre of the named button.
    void Click(const char* name) {
        TWindow* button = screen->FindChild(name, -1);
        ASSERT_NE(nullptr, button) << name;
        TRect rect;
        button->GetScreenRect(&rect);
        const int32_t x = (rect.left + rect.right) / 2;
        const int32_t y = (rect.top + rect.bottom) / 2;
        Pump(kEventMouseMove, x, y);
        Pump(kEventLeftDown, x, y);
        Pump(kEventLeftUp, x, y);
        Turns(3);
    }

    std::string Note() {
        TText* note = FindTextWindow(screen, "bakerynote");
        return note ? std::string(note->GetLabel().CStr()) : std::string("(no note)");
    }
};

TEST_F(BakeryLayoutTest, TraysBoughtCountWithinAGameAndStartAgainInTheNext) {
    const struct {
        int game;
        const char* note;
    } visits[] = {{1, "Trays bought: 1"}, {1, "Trays bought: 2"}, {2, "Trays bought: 1"}, {2, "Trays bought: 2"},
                  {3, "Trays bought: 1"}};
    for (const auto& visit : visits) {
        SCOPED_TRACE(std::string("game ") + std::to_string(visit.game) + ", " + visit.note);
        ASSERT_EQ(std::to_string(visit.game), Eval("gGames"));
        ASSERT_NE(nullptr, screen->FindChild("bakery", -1));
        Click("buy");
        const std::string note = Note();
        EXPECT_NE(std::string::npos, note.find(visit.note)) << note;
        // Escape (the Back button's key) ends the visit.
        Pump(kEventKeyDown, 0, 0, 27);
        Turns(4);
    }
}

}  // namespace
