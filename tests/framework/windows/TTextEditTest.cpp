// Edit fields: typing up to the maximum length, editing keys at both ends,
// stars, ignored characters, pasting, the edit group and Tab, the caret on
// the caret clock, untranslated labels, mark-up typed into a field and the
// size error line of a password field.
#include <algorithm>

#include "framework/core/files/TStringTable.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/windows/TTextEdit.h"
#include "tests/framework/windows/WidgetTestSupport.h"

namespace {

// Journals the edit events it is asked about.
class RecordingEdit : public TTextEdit {
public:
    bool AllowEdit(int32_t event, uint8_t character) override {
        events.push_back(event);
        return TTextEdit::AllowEdit(event, character);
    }
    std::vector<int32_t> events;
};

class TTextEditTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        dialog = PushDialog("dialog", 0, 0, 400, 300);
    }
    RecordingEdit* MakeEdit(const std::string& keys, TWindow* parent = nullptr) {
        return Make(parent ? parent : dialog, new RecordingEdit(),
                    "{w = 200, h = 30, font = {'fonts/test.mvec', 20}, " + keys + "}");
    }
    // Types the text as character events to the focus window.
    void Type(const std::string& text) {
        for (char c : text) Pump(kEventChar, 0, 0, static_cast<uint8_t>(c));
    }
    // The kDynamicUpdate messages delivered so far, by name.
    std::vector<std::string> Updates() {
        std::vector<std::string> out;
        for (const auto& d : ScriptDoubleLog().delivered)
            if (d.kind == kDynamicUpdate) out.push_back(d.name);
        return out;
    }
    std::string Shown(TTextEdit* edit) { return edit->GetTextBlock()->GetText().CStr(); }

    ProbeModal* dialog = nullptr;
};

TEST_F(TTextEditTest, TypingStopsAtTheMaximumLengthAndPostsPerCharacter) {
    RecordingEdit* edit = MakeEdit("name = 'who', length = 3");
    manager->SetFocus(edit);
    Type("abcd");
    EXPECT_STREQ("abc", edit->GetLabel().CStr());
    EXPECT_EQ(3, edit->GetCursor());
    // The fourth is refused (event 5) and posts nothing.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 5}), edit->events);
    EXPECT_EQ((std::vector<std::string>{"who", "who", "who"}), Updates());
}

TEST_F(TTextEditTest, EditingKeysAtTheEndsAndInTheMiddle) {
    RecordingEdit* edit = MakeEdit("label = 'abc'");
    EXPECT_EQ(3, edit->GetCursor());  // a given label puts the cursor at its end
    struct Step {
        const char* what;
        bool isChar;
        uint8_t code;
        bool handled;
        const char* text;
        int32_t cursor;
    } steps[] = {
        {"Delete at the end", false, 46, true, "abc", 3},
        {"Right at the end", false, 39, true, "abc", 3},
        {"Left", false, 37, true, "abc", 2},
        {"Backspace", true, 8, true, "ac", 1},
        {"Delete", false, 46, true, "a", 1},
        {"Left", false, 37, true, "a", 0},
        {"Backspace at 0", true, 8, false, "a", 0},
        {"Left at 0", false, 37, true, "a", 0},
        {"insert at 0", true, 'x', true, "xa", 1},
        {"Enter goes on to the parents", true, 13, false, "xa", 1},
        {"control character", true, 7, false, "xa", 1},
        {"high character outside a password", true, 200, false, "xa", 1},
        {"other key", false, 65, false, "xa", 1},
    };
    for (const Step& s : steps) {
        const bool handled = s.isChar ? edit->OnChar(s.code) : edit->OnKeyDown(s.code, 0);
        EXPECT_EQ(s.handled, handled) << s.what;
        EXPECT_STREQ(s.text, edit->GetLabel().CStr()) << s.what;
        EXPECT_EQ(s.cursor, edit->GetCursor()) << s.what;
    }
}

TEST_F(TTextEditTest, PasswordShowsStarsAndTakesHighCharacters) {
    RecordingEdit* edit = MakeEdit("password = true, label = 'abc'");
    EXPECT_EQ("***", Shown(edit));
    EXPECT_STREQ("abc", edit->GetLabel().CStr());
    EXPECT_TRUE(edit->OnChar(200));
    EXPECT_EQ("****", Shown(edit));
    EXPECT_EQ(4, edit->GetLabel().Length());
}

TEST_F(TTextEditTest, IgnoredCharactersAreDroppedButStillPost) {
    RecordingEdit* edit = MakeEdit("name = 'safe', ignore = '<>'");
    manager->SetFocus(edit);
    Type("<a>");
    EXPECT_STREQ("a", edit->GetLabel().CStr());
    EXPECT_EQ((std::vector<std::string>{"safe", "safe", "safe"}), Updates());
    host.clipboard = "x<y>z";
    EXPECT_TRUE(edit->OnKeyDown(86, TTextEdit::kControlModifier));
    EXPECT_STREQ("xyz", edit->GetLabel().CStr());
    EXPECT_EQ(3, edit->GetCursor());
}

TEST_F(TTextEditTest, PasteCutsToTheMaximumBeforeRemovingCharacters) {
    RecordingEdit* edit = MakeEdit("label = 'old'");
    struct Case {
        const char* clipboard;
        uint8_t key;
        uint32_t modifiers;
        bool handled;
        const char* text;
    } cases[] = {
        {"0123456789ABCDEFGHIJ", 86, 2, true, "0123456789"},
        {"\t12345678\n9ABCDEFGH", 45, 0, true, "12345678"},
        {"\xe9t\xe9", 45, 0, true, "t"},
        {"plain V", 86, 0, false, "t"},
        {"", 86, 2, false, "t"},
    };
    for (const Case& c : cases) {
        host.clipboard = c.clipboard;
        EXPECT_EQ(c.handled, edit->OnKeyDown(c.key, c.modifiers)) << c.clipboard;
        EXPECT_STREQ(c.text, edit->GetLabel().CStr()) << c.clipboard;
    }
    EXPECT_TRUE(Updates().empty());  // key-down posts nothing
}

TEST_F(TTextEditTest, FieldsOfALayerFormOneGroupAndTabWraps) {
    RecordingEdit* first = MakeEdit("name = 'first'");
    RecordingEdit* second = MakeEdit("name = 'second'");
    TWindow* panel = Make(dialog, new TWindow(), "{w = 300, h = 100}");
    RecordingEdit* nested = MakeEdit("name = 'nested'", panel);
    RecordingEdit* third = MakeEdit("name = 'third'");
    const std::vector<TTextEdit*> order{first, second, nested, third};
    for (TTextEdit* edit : order) EXPECT_EQ(order, edit->GetGroup()) << edit->GetName().CStr();
    manager->SetFocus(third);
    EXPECT_FALSE(third->OnChar(9));  // goes on to the parents as well
    EXPECT_EQ(first, manager->GetFocus());
    Pump(kEventChar, 0, 0, 9);
    EXPECT_EQ(second, manager->GetFocus());
    // A field of another layer starts a group of its own.
    ProbeModal* other = PushDialog("other", 0, 0, 100, 100);
    RecordingEdit* alone = MakeEdit("name = 'alone'", other);
    EXPECT_EQ(std::vector<TTextEdit*>{alone}, alone->GetGroup());
    // A field that leaves is taken out of the group.
    dialog->RemoveChild(second);
    delete second;
    EXPECT_EQ((std::vector<TTextEdit*>{first, nested, third}), first->GetGroup());
}

TEST_F(TTextEditTest, AJoiningFieldSkipsFieldsWithoutAGroup) {
    // Attached without being initialised: no group yet.
    TTextEdit* bare = new TTextEdit();
    dialog->AddChild(bare, true);
    EXPECT_TRUE(bare->GetGroup().empty());
    RecordingEdit* joined = MakeEdit("name = 'joined'");
    EXPECT_EQ(std::vector<TTextEdit*>{joined}, joined->GetGroup());
    // The bare one joins on its first key.
    bare->OnKeyDown(65, 0);
    EXPECT_EQ((std::vector<TTextEdit*>{joined, bare}), joined->GetGroup());
    // Without a modal root there is no group and Tab moves nothing.
    TTextEdit loose;
    loose.OnKeyDown(65, 0);
    EXPECT_TRUE(loose.GetGroup().empty());
    EXPECT_FALSE(loose.OnChar(9));
}

TEST_F(TTextEditTest, LabelIsNeverAStringTableLabel) {
    TStringTable table;
    const std::string book =
        "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"S\"><Table>\n<Row>\n<Cell><Data "
        "ss:Type=\"String\">Hello</Data></Cell>\n<Cell><Data ss:Type=\"String\">Bonjour</Data>"
        "</Cell>\n</Row>\n</Table></Worksheet></Workbook>\n";
    table.LoadFromBuffer(book.data(), static_cast<int32_t>(book.size()));
    host.stringTable = &table;
    manager->SetUseStringTable(true);
    RecordingEdit* edit = MakeEdit("label = 'Hello'");
    EXPECT_STREQ("Hello", edit->GetLabel().CStr());
    EXPECT_EQ("Hello", Shown(edit));
    EXPECT_EQ(5, edit->GetCursor());
    EXPECT_TRUE(script->GetUseStringTable());  // restored
}

TEST_F(TTextEditTest, CaretShowsInTheSecondHalfOfEveryBlinkWhileFocused) {
    RecordingEdit* edit = MakeEdit("label = 'ab'");
    manager->SetFocus(edit);
    struct Step {
        uint32_t advance;  // from the field's construction
        bool caret;
    } steps[] = {{0, false}, {400, false}, {1, true}, {398, true}, {1, false}, {401, true}};
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        edit->OnTaskAnimate();
        EXPECT_EQ(s.caret ? "ab<cursor>" : "ab", Shown(edit)) << clock.Get();
    }
    // The caret follows the cursor.
    edit->OnKeyDown(37, 0);
    EXPECT_EQ("a<cursor>b", Shown(edit));
    // Gone at the first refresh after the focus moved away.
    manager->SetFocus(dialog);
    edit->OnTaskAnimate();
    EXPECT_EQ("ab", Shown(edit));
}

TEST_F(TTextEditTest, TheCaretAnimationRunsOnTheLayersClock) {
    RecordingEdit* edit = MakeEdit("label = 'ab'");
    manager->SetFocus(edit);
    clock.Advance(450);
    Pump(kEventIdle);  // the dialog's tasks run: the 200 ms refresh is due
    EXPECT_EQ("ab<cursor>", Shown(edit));
    // Covered by another dialog the layer's clock stands: the caret keeps
    // its look through what would be two blinks, though the field has the
    // focus again.
    PushDialog("cover", 0, 0, 100, 100);
    manager->SetFocus(edit);
    for (int i = 0; i < 8; ++i) {
        clock.Advance(200);
        Pump(kEventIdle);
        EXPECT_EQ("ab<cursor>", Shown(edit)) << i;
    }
    // Uncovered, it blinks again: hidden in the first half of a blink.
    manager->PopModal("cover");
    manager->SetFocus(edit);
    bool hidden = false;
    for (int i = 0; i < 8 && !hidden; ++i) {
        clock.Advance(100);
        Pump(kEventIdle);
        hidden = Shown(edit) == "ab";
    }
    EXPECT_TRUE(hidden);
}

TEST_F(TTextEditTest, TypedMarkUpStaysTextUnlessIgnored) {
    RecordingEdit* open = MakeEdit("length = 20");
    manager->SetFocus(open);
    Type("<font");
    EXPECT_STREQ("<font", open->GetLabel().CStr());
    ASSERT_NE(nullptr, open->GetTextBlock());
    open->OnTaskAnimate();
    open->Draw();
    RecordingEdit* guarded = MakeEdit("length = 20, ignore = '<'");
    manager->SetFocus(guarded);
    Type("<font size='40'>x");
    EXPECT_STREQ("font size='40'>x", guarded->GetLabel().CStr());
    for (const auto& line : guarded->GetTextBlock()->GetLines())
        for (const TTextRun& run : line->runs) EXPECT_EQ(20, run.size);
}

TEST_F(TTextEditTest, APasswordNeverReachesTheLog) {
    MakeEdit("name = 'pin', password = true, w = 0, label = 'secret'");
    EXPECT_TRUE(
        Traced("ERROR: Attempting to create text window of size(0,0): named 'pin', label '***'"));
    for (const std::string& line : host.traces) EXPECT_EQ(std::string::npos, line.find("secret"));
}

}  // namespace
