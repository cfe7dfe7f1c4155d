// Modal windows and the screen: Enter and the default button, close
// messages, focus windows, kModalClosed.
#include "framework/script/lua/lua.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

// Pops modal windows down to the named one.
class PopAction : public TButton::Action {
public:
    explicit PopAction(const char* name) : mName(name) {}
    void Execute(TButton*) override { TWindowManager::Instance()->PopModal(mName); }

private:
    str mName;
};

class TModalWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseScript();
        dialog = PushDialog("dialog", 50, 50, 200, 200);
        field = AddProbe(dialog, "field", 0, 0, 50, 20);
        dialog->SetFocusWindow(field);
    }
    TButton* AddButton(TWindow* parent, const char* name, bool isDefault) {
        TButton* button = new TButton();
        button->SetName(name);
        button->SetSize(20, 20);
        if (isDefault) button->SetOptions(TButton::kOptionDefault);
        parent->AddChild(button, true);
        return button;
    }
    std::vector<std::string> Delivered() const {
        std::vector<std::string> out;
        for (const auto& d : ScriptDoubleLog().delivered) out.push_back(std::to_string(d.kind) + " " + d.name);
        return out;
    }
    ProbeModal* dialog = nullptr;
    ProbeWindow* field = nullptr;
};

TEST_F(TModalWindowTest, EnterPressesVisibleDefaultButtonThenSendsDefaultAction) {
    ProbeWindow* panel = AddProbe(dialog, "panel", 0, 30, 100, 100);
    AddButton(panel, "plain", false);
    AddButton(panel, "ok", true);  // found at any depth
    Pump(kEventChar, 0, 0, 13);
    // The button stayed in the tree: kDefaultAction follows at once, from the
    // focus; the press message is delivered after the event.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"2 ", "3 ok"}));
}

TEST_F(TModalWindowTest, HiddenDefaultButtonIsNotPressed) {
    ProbeWindow* panel = AddProbe(dialog, "panel", 0, 30, 100, 100);
    AddButton(panel, "ok", true);
    WindowHide(panel);  // under a hidden parent
    Pump(kEventChar, 0, 0, 13);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"2 "}));
    ScriptDoubleLog().Clear();
    WindowShow(panel);
    WindowHide(AddButton(dialog, "hidden", true));  // hidden itself
    Pump(kEventChar, 0, 0, 13);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"2 ", "3 ok"}));
}

TEST_F(TModalWindowTest, DefaultButtonThatLeavesTheTreeSendsNothingMore) {
    // Its action closes the dialog: the press reports that it left.
    AddButton(dialog, "close", true)->SetAction(new PopAction("dialog"));
    Pump(kEventChar, 0, 0, 13);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(manager->GetTopModal(), screen);
}

TEST_F(TModalWindowTest, EnterOnACloseButtonClosesTheDialogFirst) {
    TButton* button = AddButton(dialog, "done", true);
    button->SetOptions(TButton::kOptionClose);
    Pump(kEventChar, 0, 0, 13);
    // kCloseWindow (posted first) closed the dialog; the press message lost
    // its target with it and reached the scripts untargeted.
    EXPECT_EQ(manager->GetTopModal(), screen);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"2 ", "3 done"}));
    lua_State* L = script->GetState();
    lua_pushstring(L, "gReturnValue");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_STREQ("done", lua_tostring(L, -1));
    lua_pop(L, 1);
}

TEST_F(TModalWindowTest, OtherCharactersAreNotHandled) {
    AddButton(dialog, "ok", true);
    EXPECT_FALSE(dialog->OnChar('a'));
    EXPECT_EQ(0u, manager->GetPostedMessageCount());
}

TEST_F(TModalWindowTest, CloseMessageClosesNamedDialogAndAllAbove) {
    PushDialog("inner", 0, 0, 10, 10);
    const str id = dialog->GetIdText();
    manager->PostMessage(new TMessage(kCloseWindow, id, nullptr));
    Pump(kEventChar, 0, 0, 'x');
    EXPECT_EQ(manager->GetTopModal(), screen);
    // A close message naming nothing is consumed without effect.
    manager->PostMessage(new TMessage(kCloseWindow, "nobody", nullptr));
    Pump(kEventChar, 0, 0, 'x');
    EXPECT_EQ(manager->GetTopModal(), screen);
    for (const std::string& d : Delivered()) EXPECT_NE(d.substr(0, 2), "1 ");
}

TEST_F(TModalWindowTest, FocusPassesToTheLayersFocusWindow) {
    EXPECT_EQ(manager->GetFocus(), field);
    ProbeWindow* other = AddProbe(dialog, "other", 0, 50, 50, 20);
    manager->SetFocus(dialog);  // the dialog passes it on
    EXPECT_EQ(manager->GetFocus(), field);
    dialog->SetFocusWindow(other);  // the dialog does not hold it: stored only
    EXPECT_EQ(manager->GetFocus(), field);
    manager->PushModal(new ProbeModal("above"));
    manager->PopModal("above");
    EXPECT_EQ(manager->GetFocus(), other);
}

TEST_F(TModalWindowTest, DestroyedDialogPostsOneModalClosedWithItsIdText) {
    const std::string id = dialog->GetIdText().CStr();
    manager->PopModal("dialog");
    Pump(kEventActivate);
    Pump(kEventChar, 0, 0, 'x');
    Pump(kEventChar, 0, 0, 'x');
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"6 " + id}));
}

TEST_F(TModalWindowTest, OnAttachStartsTheClockAtZero) {
    ProbeModal modal("m");
    EXPECT_TRUE(modal.GetClock().IsPaused());
    clock.Advance(500);
    EXPECT_TRUE(modal.OnAttach());
    clock.Advance(7);
    EXPECT_EQ(modal.GetClock().Now(), 7u);
}

TEST_F(TModalWindowTest, PostInitFitsChildren) {
    ProbeModal* sized = new ProbeModal("sized");
    ProbeWindow* child = new ProbeWindow("c");
    child->SetPosition(10, 10);
    child->SetSize(90, 40);
    sized->AddChild(child, true);
    script->DoLuaString("gEmpty = {}");
    lua_State* L = script->GetState();
    lua_pushstring(L, "gEmpty");
    lua_gettable(L, LUA_GLOBALSINDEX);
    TWindowStyle style(L);
    sized->PostInit(&style);
    EXPECT_EQ(sized->GetWidth(), 100);
    EXPECT_EQ(sized->GetHeight(), 50);
    delete sized;
}

}  // namespace
