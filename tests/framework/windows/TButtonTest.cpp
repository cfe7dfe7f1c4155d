// Layered windows and buttons: layers, state pictures per button type, the
// pointer walk (hover, press, release inside and outside), sounds, hit
// masks, pressing (action first, close order, sending to the parent, leaving
// the tree), options, radio groups and labels.
#include <algorithm>

#include "framework/script/lua/lua.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "tests/framework/windows/WidgetTestSupport.h"

namespace {

// Pops modal windows down to the named one.
class PopAction : public TButton::Action {
public:
    explicit PopAction(const char* name) : mName(name) {}
    void Execute(TButton* button) override {
        ProbeJournal().push_back(std::string("action ") + button->GetName().CStr());
        TWindowManager::Instance()->PopModal(mName);
    }

private:
    str mName;
};

// Notes that it ran.
class NoteAction : public TButton::Action {
public:
    void Execute(TButton* button) override {
        ProbeJournal().push_back(std::string("action ") + button->GetName().CStr());
    }
};

// Opens a dialog over the button's, as a command that shows a dialog does.
class OpenAction : public TButton::Action {
public:
    void Execute(TButton*) override {
        ProbeModal* opened = new ProbeModal("opened");
        opened->SetSize(100, 100);
        TWindowManager::Instance()->PushModal(opened);
    }
};

class TButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (int i = 0; i < 4; ++i) host.AddTexture("b/" + std::to_string(i), 20, 10);
        dialog = PushDialog("dialog", 100, 100, 200, 100);
        ProbeJournal().clear();
    }

    TButton* MakeButton(const std::string& keys, TWindow* parent = nullptr) {
        return Make(parent ? parent : dialog, new TButton(),
                    "{x = 10, y = 10, graphics = {'b/0', 'b/1', 'b/2', 'b/3'}, " + keys + "}");
    }
    // The numbers of the state pictures shown ("" when none).
    static std::string Shown(TButton* button) {
        std::string shown;
        for (int i = 0; i < 4; ++i) {
            TWindow* image = button->FindChild(str(("image" + std::to_string(i)).c_str()), 1);
            if (image && image->HasFlags(kWindowVisible)) shown += std::to_string(i);
        }
        return shown;
    }
    // Pointer events at the button's point (x, y).
    void Move(int x, int y) { Pump(kEventMouseMove, 110 + x, 110 + y); }
    void Down(int x, int y) { Pump(kEventLeftDown, 110 + x, 110 + y); }
    void Up(int x, int y) { Pump(kEventLeftUp, 110 + x, 110 + y); }
    std::vector<std::string> Delivered() {
        std::vector<std::string> out;
        for (const auto& d : ScriptDoubleLog().delivered)
            out.push_back(std::to_string(d.kind) + " " + d.name +
                          (d.hadCommand ? " +command" : ""));
        return out;
    }

    ProbeModal* dialog = nullptr;
};

TEST_F(TButtonTest, LayersShowOneListAndAllLayersJoinsEveryList) {
    TLayeredWindow* layered = new TLayeredWindow(3);
    dialog->AddChild(layered, true);
    TWindow* first = new TWindow();
    layered->AddChild(first, true);  // layer 0
    layered->SetLayer(1);
    TWindow* second = new TWindow();
    layered->AddChild(second, true);
    layered->SetLayer(TLayeredWindow::kAllLayers);
    TWindow* everywhere = new TWindow();
    layered->AddChild(everywhere, true);
    struct Case {
        int32_t layer;
        bool first, second, everywhere;
    } cases[] = {
        {0, true, false, true},   {1, false, true, true},  {2, false, false, true},
        {3, false, false, false}, {-1, true, false, true}, {-5, false, false, false},
    };
    for (const Case& c : cases) {
        layered->SetLayer(c.layer);
        EXPECT_EQ(c.first, first->HasFlags(kWindowVisible)) << c.layer;
        EXPECT_EQ(c.second, second->HasFlags(kWindowVisible)) << c.layer;
        EXPECT_EQ(c.everywhere, everywhere->HasFlags(kWindowVisible)) << c.layer;
    }
    layered->RemoveChild(everywhere);
    delete everywhere;
    EXPECT_EQ(TWindowList{first}, layered->GetLayerChildren(0));
    EXPECT_EQ(TWindowList{second}, layered->GetLayerChildren(1));
}

TEST_F(TButtonTest, InitBuildsStatePicturesAndFitsThem) {
    TButton* push = MakeButton("scale = 2, hflip = true, rotate = true");
    EXPECT_EQ("0", Shown(push));
    EXPECT_EQ(nullptr, push->FindChild("image3", 1));  // three pictures for a push button
    TImage* image = TImage::Cast(push->FindChild("image1", 1));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(TImage::kFlipHorizontal, image->GetFlip());
    EXPECT_TRUE(image->IsRotated());
    EXPECT_TRUE(image->HasFlags(kWindowBackground));
    EXPECT_EQ(20, push->GetWidth());  // 20 x 10 at scale 2, turned
    EXPECT_EQ(40, push->GetHeight());
    // A label that the layout adds stays in every state.
    TText* label = nullptr;
    TButton* toggle =
        Make(dialog, new TButton(), "{type = 1, graphics = {'b/0', 'b/1', 'b/2', 'b/3'}}",
             std::function<void(TButton*)>([&](TButton* b) {
                 label = Make(b, new TText(), "{name = 'label', w = 20, h = 10, label = 'Go'}");
             }));
    EXPECT_NE(nullptr, toggle->FindChild("image3", 1));
    for (int32_t state : {0, 1, 2}) {
        toggle->SetVisualState(state);
        EXPECT_TRUE(label->HasFlags(kWindowVisible)) << state;
    }
    EXPECT_STREQ("Go", toggle->GetLabel().CStr());
    toggle->SetLabel("Stop");
    EXPECT_STREQ("Stop", label->GetLabel().CStr());
    TButton* bare = MakeButton("");
    EXPECT_STREQ("", bare->GetLabel().CStr());
    bare->SetLabel("ignored");
    // Flips are read only with "graphics".
    TButton* none = Make(dialog, new TButton(), "{w = 5, h = 5, hflip = true}");
    EXPECT_TRUE(none->GetChildren().empty());
}

TEST_F(TButtonTest, PushButtonWalkShowsPicturesPlaysSoundsAndPressesAfterTheAction) {
    TButton* button = MakeButton("name = 'ok', sound = 'click', rolloversound = 'roll'");
    button->SetAction(new NoteAction());
    EXPECT_EQ((std::vector<std::string>{"click 1 0", "roll 1 0"}), SoundDoubleLog().gets);
    Move(5, 5);
    EXPECT_EQ("2", Shown(button));
    EXPECT_EQ(1, SoundDoubleLog().Plays("roll"));
    Down(5, 5);
    EXPECT_EQ("1", Shown(button));
    EXPECT_EQ(0, SoundDoubleLog().Plays("click"));
    ProbeJournal().clear();  // the dialog took the focus
    Up(5, 5);
    EXPECT_EQ("2", Shown(button));
    EXPECT_EQ(1, SoundDoubleLog().Plays("click"));
    EXPECT_EQ(2, SoundDoubleLog().Plays("roll"));  // back to hover
    EXPECT_EQ((std::vector<std::string>{"action ok", "dialog message 3 ok"}), ProbeJournal());
    EXPECT_EQ((std::vector<std::string>{"3 ok"}), Delivered());

    // Pressed, then released outside: back to the normal picture, nothing sent.
    Down(5, 5);
    ProbeJournal().clear();
    Move(50, 50);
    EXPECT_EQ("0", Shown(button));
    Up(50, 50);
    EXPECT_EQ("0", Shown(button));
    // Only the dialog's own "mouse:up" follows the earlier press.
    EXPECT_EQ((std::vector<std::string>{"3 ok", "4 mouse:up"}), Delivered());
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
}

TEST_F(TButtonTest, ToggleButtonPicturesFollowItsToggledState) {
    TButton* toggle = MakeButton("name = 't', type = 1");
    struct Step {
        const char* what;
        int x, y;
        int32_t event;
        const char* shown;
        bool on;
    } steps[] = {
        {"off", -1, -1, 0, "0", false},
        {"hover off", 5, 5, kEventMouseMove, "2", false},
        {"pressed off", 5, 5, kEventLeftDown, "1", false},
        {"released: on, hover", 5, 5, kEventLeftUp, "3", true},
        {"left: on", 60, 60, kEventMouseMove, "1", true},
        {"hover on", 5, 5, kEventMouseMove, "3", true},
        {"pressed on", 5, 5, kEventLeftDown, "0", true},
        {"released: off", 5, 5, kEventLeftUp, "2", false},
    };
    for (const Step& s : steps) {
        if (s.event) Pump(s.event, 110 + s.x, 110 + s.y);
        EXPECT_EQ(s.shown, Shown(toggle)) << s.what;
        EXPECT_EQ(s.on, toggle->GetToggleState()) << s.what;
    }
    // "on" in the description starts it toggled on.
    EXPECT_EQ("1", Shown(MakeButton("type = 1, on = true")));
}

TEST_F(TButtonTest, SoundsPlayOnChangesIntoAStateOfAVisibleButtonOnly) {
    TButton* button = MakeButton("sound = 'click', rolloversound = 'roll'");
    struct Step {
        int32_t state;
        int rollPlays, clickPlays;
    } steps[] = {
        {2, 1, 0},             // into hover: the rollover sound
        {2, 1, 0},             // no change
        {1, 1, 0},             // into pressed: never the slot's sound
        {2, 2, 0}, {0, 2, 0},  // slot 0 is silent
    };
    for (const Step& s : steps) {
        button->SetVisualState(s.state);
        EXPECT_EQ(s.rollPlays, SoundDoubleLog().Plays("roll")) << s.state;
        EXPECT_EQ(s.clickPlays, SoundDoubleLog().Plays("click")) << s.state;
    }
    button->OnVisualStateChanged(2, TButton::kClicked);  // out of a click: silent
    EXPECT_EQ(2, SoundDoubleLog().Plays("roll"));
    WindowHide(button);
    button->SetVisualState(2);
    EXPECT_EQ(2, SoundDoubleLog().Plays("roll"));
    // A sound that does not load leaves its slot silent.
    SoundDoubleLog().missing.push_back("gone");
    TButton* quiet = MakeButton("rolloversound = 'gone'");
    quiet->SetVisualState(2);
    EXPECT_EQ(0, SoundDoubleLog().Plays("gone"));
}

TEST_F(TButtonTest, APressOnADarkMaskPixelIsIgnored) {
    // 4 x 4 mask, its left half dark; the button is 20 x 10.
    std::shared_ptr<TTexture> mask = host.AddTexture("b/mask", 4, 4, 0xFFFFFFFF);
    std::vector<uint32_t>& pixels = WidgetHost::Pixels(mask);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) pixels[y * 4 + x] = 0xFF131313;  // all below 20
    pixels[3] = 0xFF140000;                                          // red 20: on the shape
    TButton* button = MakeButton("name = 'masked', mask = 'b/mask'");
    ASSERT_TRUE(button->HasMask());
    Down(3, 3);  // mask x 0: dark
    Up(3, 3);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ("0", Shown(button));
    Down(15, 1);  // mask (3, 0): red 20
    Up(15, 1);
    EXPECT_EQ((std::vector<std::string>{"3 masked"}), Delivered());
    // Hovering over the dark half is not handled either.
    TPoint dark(2, 2);
    EXPECT_FALSE(button->OnMouseMove(&dark));
}

TEST_F(TButtonTest, AMaskedButtonWithoutExtentHasNoShape) {
    host.AddTexture("b/mask", 4, 4, 0xFFFFFFFF);
    TButton* button = Make(dialog, new TButton(), "{name = 'flat', mask = 'b/mask'}");
    ASSERT_TRUE(button->HasMask());
    ASSERT_EQ(0, button->GetWidth());
    TPoint origin(0, 0);
    EXPECT_TRUE(button->OnMouseDown(&origin));
    EXPECT_TRUE(button->OnMouseUp(&origin));
    EXPECT_FALSE(button->OnMouseMove(&origin));
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(TButtonTest, CloseButtonPostsTheCloseFirstAndSetsTheReturnValue) {
    TButton* button = MakeButton("name = 'yes', close = true");
    const std::string id = dialog->GetIdText().CStr();
    EXPECT_FALSE(button->Press());
    manager->DeliverPostedMessages();
    const std::vector<std::string>& journal = ProbeJournal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("dialog message 1 " + id, journal.front());
    EXPECT_EQ("screen message 3 yes", journal.back());
    EXPECT_EQ(manager->GetTopModal(), screen);
    // The press followed, its target gone with the dialog: untargeted.
    EXPECT_EQ((std::vector<std::string>{"3 yes"}), Delivered());
    lua_State* L = script->GetState();
    lua_pushstring(L, "gReturnValue");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_STREQ("yes", lua_tostring(L, -1));
    lua_pop(L, 1);
}

TEST_F(TButtonTest, AnActionThatClosesItsDialogDropsThePressUnlessSentToTheParent) {
    TButton* dropped = MakeButton("name = 'drop'");
    dropped->SetAction(new PopAction("dialog"));
    EXPECT_TRUE(dropped->Press());
    manager->DeliverPostedMessages();
    EXPECT_TRUE(Delivered().empty());

    ProbeModal* second = PushDialog("second", 0, 0, 100, 100);
    TButton* kept = MakeButton("name = 'keep', sendToParent = true", second);
    kept->SetAction(new PopAction("second"));
    EXPECT_TRUE(kept->Press());
    ProbeJournal().clear();
    manager->DeliverPostedMessages();
    // Aimed at the window under the dialog: the screen.
    EXPECT_EQ((std::vector<std::string>{"screen message 3 keep"}), ProbeJournal());
    EXPECT_EQ((std::vector<std::string>{"3 keep"}), Delivered());
}

TEST_F(TButtonTest, ScriptActionRunsBeforeThePressMessage) {
    lua_State* L = script->GetState();
    luaL_loadbuffer(L, "return function() end", 21, "command");
    lua_pcall(L, 0, 1, 0);
    TButton* button = MakeButton("name = 'go'");
    button->SetAction(new TButton::LuaAction(new TLuaFunction(L)));
    EXPECT_FALSE(button->Press());
    manager->DeliverPostedMessages();
    EXPECT_EQ((std::vector<std::string>{"8 LuaAction:go +command", "3 go"}), Delivered());
}

// Replaces the button's action while it runs, then reads its own state.
class ReplacingAction : public TButton::Action {
public:
    void Execute(TButton* button) override {
        button->SetAction(new NoteAction());
        ProbeJournal().push_back("replaced " + mNote);
    }

private:
    std::string mNote = "while running";
};

TEST_F(TButtonTest, AnActionThatReplacesItselfFinishesFirst) {
    TButton* button = MakeButton("name = 'self'");
    button->SetAction(new ReplacingAction());
    EXPECT_FALSE(button->Press());
    EXPECT_FALSE(button->Press());  // the new action runs
    EXPECT_EQ((std::vector<std::string>{"replaced while running", "action self"}), ProbeJournal());
}

TEST_F(TButtonTest, OptionsOnlyAdd) {
    TButton* button = new TButton();
    button->SetOptions(TButton::kOptionClose | TButton::kOptionBeginGroup);
    Make(dialog, button, "{close = false, default = true, beginGroup = false}");
    EXPECT_TRUE(button->HasOption(TButton::kOptionClose));
    EXPECT_TRUE(button->HasOption(TButton::kOptionDefault));
    EXPECT_FALSE(button->HasOption(TButton::kOptionSendToParent));
    EXPECT_TRUE(button->HasFlags(kWindowBeginGroup));
    button->SetOptions(0);
    EXPECT_TRUE(button->HasOption(TButton::kOptionClose));
}

TEST_F(TButtonTest, RadioButtonsSwitchOffTheirGroupOnly) {
    // Added in this order: a b c | d e, where "d" starts the second group.
    const char* names[] = {"a", "b", "c", "d", "e"};
    std::map<std::string, TButton*> radio;
    for (const char* n : names) {
        radio[n] = MakeButton(
            std::string("type = 2, name = '") + n + "'" +
            (std::string(n) == "a" || std::string(n) == "d" ? ", beginGroup = true" : ""));
    }
    auto On = [&]() {
        std::string on;
        for (const char* n : names) on += radio[n]->GetToggleState() ? n : "-";
        return on;
    };
    radio["c"]->SetToggleState(true);
    radio["e"]->SetToggleState(true);
    EXPECT_EQ("--c-e", On());
    radio["b"]->SetToggleState(true);
    EXPECT_EQ("-b--e", On());
    radio["d"]->SetToggleState(true);
    EXPECT_EQ("-b-d-", On());
    // A click switches a radio button on.
    Down(5, 5);  // they overlap: the front one, "e", gets the click
    Up(5, 5);
    EXPECT_EQ("-b--e", On());

    // Without a window starting the group nothing else is switched off.
    ProbeModal* loose = PushDialog("loose", 0, 0, 100, 100);
    TButton* x = MakeButton("type = 2, on = true", loose);
    TButton* y = MakeButton("type = 2", loose);
    y->SetToggleState(true);
    EXPECT_TRUE(x->GetToggleState());
    EXPECT_TRUE(y->GetToggleState());
}

// A button whose click opens a dialog (at once from its action, or later,
// as a script does after the click) is drawn normal under the dialog and
// after it closes, follows the pointer again, and a toggle shows its new
// state.
TEST_F(TButtonTest, AButtonThatOpenedADialogIsNormalWhenTheDialogCloses) {
    struct Case {
        const char* what;
        const char* keys;
        bool openedByTheAction;
        const char* shown;  // under the dialog and after it
        bool on;
    } cases[] = {
        {"push button, dialog from the action", "name = 'a'", true, "0", false},
        {"push button, dialog after the click", "name = 'b'", false, "0", false},
        {"toggle, dialog from the action", "name = 'c', type = 1", true, "1", true},
    };
    for (const Case& c : cases) {
        TButton* button = MakeButton(c.keys);
        if (c.openedByTheAction) button->SetAction(new OpenAction());
        Move(5, 5);
        Down(5, 5);
        Up(5, 5);
        if (!c.openedByTheAction) {
            EXPECT_EQ("2", Shown(button)) << c.what;  // hovered until the dialog comes
            PushDialog("opened", 0, 0, 100, 100);
        }
        ASSERT_STREQ("opened", manager->GetTopModal()->GetName().CStr()) << c.what;
        EXPECT_EQ(c.shown, Shown(button)) << c.what;
        EXPECT_EQ(TButton::kNormal, button->GetVisualState()) << c.what;
        EXPECT_EQ(c.on, button->GetToggleState()) << c.what;
        manager->PopModal("opened");
        Pump(kEventIdle);
        EXPECT_EQ(c.shown, Shown(button)) << c.what;
        EXPECT_TRUE(manager->GetTrackedWindows().empty()) << c.what;
        // The pointer passing over it again finds it as before.
        Move(6, 6);
        EXPECT_EQ(c.on ? "3" : "2", Shown(button)) << c.what;
        Move(150, 80);
        EXPECT_EQ(c.shown, Shown(button)) << c.what;
        dialog->RemoveChild(button);
        delete button;
    }
}

// A button acts on a release that follows its own press, and only then,
// however the pointer's events come between two buttons. (A press outside
// the hovered button that has not yet seen the pointer leave is the other
// button's: it used to reach no window at all.)
TEST_F(TButtonTest, AButtonActsOnAReleaseAfterItsOwnPress) {
    TButton* a = MakeButton("name = 'a'");
    TButton* b = MakeButton("name = 'b', x = 40");
    a->SetAction(new NoteAction());
    b->SetAction(new NoteAction());
    struct Step {
        int32_t type;
        int x, y;  // from a's top left; b's lies 30 to the right
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> actions;
    } cases[] = {
        {"a click on a", {{kEventMouseMove, 5, 5}, {kEventLeftDown, 5, 5}, {kEventLeftUp, 5, 5}}, {"action a"}},
        {"a hovered, then a press and release on b",
         {{kEventMouseMove, 5, 5}, {kEventLeftDown, 35, 5}, {kEventLeftUp, 35, 5}},
         {"action b"}},
        {"a pressed, released on b",
         {{kEventMouseMove, 5, 5}, {kEventLeftDown, 5, 5}, {kEventMouseMove, 35, 5}, {kEventLeftUp, 35, 5}},
         {}},
        {"a pressed, released on b without a move between",
         {{kEventMouseMove, 5, 5}, {kEventLeftDown, 5, 5}, {kEventLeftUp, 35, 5}},
         {}},
        {"b pressed, the pointer back on a, released there",
         {{kEventMouseMove, 35, 5}, {kEventLeftDown, 35, 5}, {kEventMouseMove, 5, 5}, {kEventLeftUp, 5, 5}},
         {}},
        {"a release alone", {{kEventMouseMove, 5, 5}, {kEventLeftUp, 5, 5}}, {}},
    };
    for (const auto& c : cases) {
        ProbeJournal().clear();
        for (const Step& step : c.steps) Pump(step.type, 110 + step.x, 110 + step.y);
        std::vector<std::string> actions;
        for (const std::string& entry : ProbeJournal()) {
            if (entry.compare(0, 7, "action ") == 0) actions.push_back(entry);
        }
        EXPECT_EQ(c.actions, actions) << c.name;
        // The pointer leaves both before the next walk.
        Move(150, 80);
        EXPECT_TRUE(manager->GetTrackedWindows().empty()) << c.name;
    }
}

TEST_F(TButtonTest, DeletingATrackedButtonLeavesFirst) {
    TButton* button = MakeButton("name = 'gone'");
    Move(5, 5);
    ASSERT_EQ(1u, manager->GetTrackedWindows().size());
    dialog->RemoveChild(button);
    delete button;
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
}

}  // namespace
