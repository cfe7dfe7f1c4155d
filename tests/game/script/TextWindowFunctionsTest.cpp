// The library's functions on text windows by name: global labels in every
// modal layer, the reading walk's rule for children, line counts and scrolls
// of the top modal layer only, start lines and appended lines.
#include <gtest/gtest.h>

#include "framework/graphics/TTextBlock.h"
#include "framework/windows/TText.h"
#include "game/script/KesLibrary.h"
#include "game/script/TextWindowFunctions.h"
#include "tests/framework/graphics/TextTestSupport.h"
#include "tests/game/GameLibraryTestSupport.h"

namespace {

class TextWindowFunctionsTest : public GameLibraryTest {
protected:
    void SetUp() override {
        GameLibraryTest::SetUp();
        RegisterKesLibrary();
    }

    // A text window of that name and label, 200 x height pixels in the
    // built-in font, attached to parent.
    TText* AddText(TWindow* parent, const char* name, const char* label, int32_t height = 40) {
        TText* text = new TText();
        text->SetName(name);
        parent->AddChild(text, false);
        const TVec4 colour(1, 1, 1, 1);
        EXPECT_TRUE(text->CreateLayout(label, 200, height, 0, "", 16, &colour));
        return text;
    }
    TWindow* AddWindow(TWindow* parent, const char* name) {
        TWindow* window = new TWindow();
        window->SetName(name);
        parent->AddChild(window, false);
        return window;
    }
    ProbeModal* PushDialog() {
        ProbeModal* dialog = new ProbeModal("dialog");
        dialog->SetSize(300, 200);
        manager->PushModal(dialog);
        return dialog;
    }
    static float StartLine(TText* text) { return text->GetTextBlock()->GetScroll(); }
    static std::string Label(TText* text) { return text->GetLabel().CStr(); }

    textfix::TestTextHost textHost;
};

TEST_F(TextWindowFunctionsTest, GlobalLabelsReachEveryModalLayer) {
    TText* below = AddText(AddWindow(screen, "panel"), "money", "$1");
    TWindow* other = AddWindow(screen, "money");  // not a text window: ignored
    ProbeModal* dialog = PushDialog();
    TText* above = AddText(dialog, "money", "$2");
    TText* unrelated = AddText(dialog, "Money", "$3");  // names are case-sensitive

    Run("kesSetGlobalLabel('money', '$500')");
    EXPECT_EQ("$500", Label(below));
    EXPECT_EQ("$500", Label(above));
    EXPECT_EQ("$3", Label(unrelated));
    EXPECT_STREQ("money", other->GetName().CStr());
    EXPECT_EQ("$500", Eval("kesGetGlobalLabel('money')"));
    EXPECT_EQ("", Eval("kesGetGlobalLabel('nobody')"));
}

TEST_F(TextWindowFunctionsTest, ReadingTakesTheLastMatchAndSkipsChildrenOnceATextIsFound) {
    // Siblings: the later one in the child order wins.
    TWindow* row = AddWindow(screen, "row");
    AddText(row, "name", "first added");
    AddText(row, "name", "second added");
    const std::string later = TText::Cast(row->GetChildren().back())->GetLabel().CStr();
    EXPECT_EQ(later, Eval("kesGetGlobalLabel('name')"));

    // A match nested under a text window that already gave a text is not
    // reached; under a window with an empty text it is.
    TWindow* holder = AddWindow(screen, "holder");
    TText* outer = AddText(holder, "title", "outer");
    AddText(outer, "title", "inner");
    EXPECT_EQ("outer", Eval("kesGetGlobalLabel('title')"));
    outer->SetLabel("");
    EXPECT_EQ("inner", Eval("kesGetGlobalLabel('title')"));
}

TEST_F(TextWindowFunctionsTest, LineCountsAndScrollsLookAtTheTopModalLayerOnly) {
    TText* log = AddText(screen, "log", "one\ntwo\nthree\nfour\nfive\nsix", 40);
    ASSERT_GT(log->GetMaxScroll(), 0);
    EXPECT_EQ("6", Eval("kesGetLineCount('log')"));
    EXPECT_EQ(std::to_string(log->GetMaxScroll()), Eval("kesGetMaxScroll('log')"));

    PushDialog();
    EXPECT_EQ("0", Eval("kesGetLineCount('log')"));
    EXPECT_EQ("-1", Eval("kesGetMaxScroll('log')"));
    Run("kesScrollToBottom('log')");
    EXPECT_EQ(0.0f, StartLine(log));
    EXPECT_EQ("tail", Eval("kesAppendText('log', 'tail')"));
    // The tree walk reaches the lower layer.
    Run("kesSetStartLine('log', 1.25)");
    EXPECT_EQ(1.25f, StartLine(log));
}

TEST_F(TextWindowFunctionsTest, ScrollToBottomShowsTheLastLine) {
    TText* fits = AddText(screen, "short", "one line", 40);
    TText* tall = AddText(screen, "tall", "1\n2\n3\n4\n5\n6\n7\n8", 40);
    fits->GetTextBlock()->SetScroll(3.0f);
    Run("kesScrollToBottom('short') kesScrollToBottom('tall') kesScrollToBottom('missing')");
    EXPECT_EQ(0.0f, StartLine(fits));
    EXPECT_EQ(static_cast<float>(tall->GetMaxScroll()), StartLine(tall));
    EXPECT_GT(StartLine(tall), 0.0f);
}

TEST_F(TextWindowFunctionsTest, AppendAddsLinesAndFollowsTheLast) {
    TText* log = AddText(screen, "log", "", 40);
    EXPECT_EQ("A\n", Eval("kesAppendText('log', 'A')"));
    EXPECT_EQ("A\nB\n", Eval("kesAppendText('log', 'B')"));
    EXPECT_EQ("A\nB\n", Label(log));
    for (int i = 0; i < 8; ++i) Run("kesAppendText('log', 'more')");
    EXPECT_GT(log->GetMaxScroll(), 0);
    EXPECT_EQ(static_cast<float>(log->GetMaxScroll()), StartLine(log));
    EXPECT_EQ("echo", Eval("kesAppendText('missing', 'echo')"));
}

TEST_F(TextWindowFunctionsTest, StartLinesOfEveryMatchAndNeutralResultsForMissingWindows) {
    TText* a = AddText(screen, "pane", "x\ny\nz");
    TText* b = AddText(AddWindow(screen, "box"), "pane", "x\ny\nz");
    Run("kesSetStartLine('pane', 0.5)");
    EXPECT_EQ(0.5f, StartLine(a));
    EXPECT_EQ(0.5f, StartLine(b));
    EXPECT_EQ("0", Eval("kesGetLineCount('missing')"));
    EXPECT_EQ("-1", Eval("kesGetMaxScroll('missing')"));
    Run("kesSetGlobalLabel('missing', 'x') kesSetStartLine('missing', 2)");
}

}  // namespace
