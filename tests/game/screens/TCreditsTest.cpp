#include "game/screens/TCredits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/windows/TText.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TCreditsTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Credits", &TCredits::Create);
    }

    // Credits of 400 x 300 from a file with the given text.
    TCredits* Make(const std::string& text, const std::string& fields = "") {
        AddFile("credits.txt", text);
        manager->DoLuaString(screen, ("MakeDialog{ Credits{ x = 0, y = 0, w = 400, h = 300, font = '', " +
                                      fields + " } }")
                                         .c_str());
        std::vector<TCredits*> credits = ChildrenOf<TCredits>(screen);
        EXPECT_EQ(1u, credits.size());
        return credits.empty() ? nullptr : credits.front();
    }

    // The page's text windows, top to bottom then left to right.
    std::vector<TText*> Page(TCredits* credits) {
        std::vector<TText*> texts = ChildrenOf<TText>(credits);
        std::sort(texts.begin(), texts.end(), [](TText* a, TText* b) {
            return a->GetTop() != b->GetTop() ? a->GetTop() < b->GetTop() : a->GetLeft() < b->GetLeft();
        });
        return texts;
    }

    // Ticks until the next page is built (96 with the default timings).
    int NextPage(TCredits* credits) {
        int ticks = 0;
        do {
            credits->OnTaskAnimate();
            ++ticks;
        } while (credits->GetElapsed() != 0 && ticks < 1000);
        Pump(kEventIdle);  // the old page's windows are deleted
        return ticks;
    }
};

TEST_F(TCreditsTest, PagesAndLoop) {
    TCredits* credits = Make("First\nSecond\n---\nThird");
    ASSERT_EQ(4u, credits->GetLines().size());
    std::vector<TText*> page = Page(credits);
    ASSERT_EQ(2u, page.size());
    EXPECT_STREQ("First", page[0]->GetLabel().CStr());
    EXPECT_EQ(130, page[0]->GetTop());  // (300 - 40) / 2
    EXPECT_EQ(150, page[1]->GetTop());
    EXPECT_EQ(400, page[0]->GetWidth());
    EXPECT_EQ(20, page[0]->GetHeight());
    EXPECT_EQ(0, page[0]->GetAlpha());
    EXPECT_EQ(96, NextPage(credits));
    page = Page(credits);
    ASSERT_EQ(1u, page.size());
    EXPECT_STREQ("Third", page[0]->GetLabel().CStr());
    EXPECT_EQ(140, page[0]->GetTop());
    NextPage(credits);
    page = Page(credits);
    ASSERT_EQ(2u, page.size());
    EXPECT_STREQ("First", page[0]->GetLabel().CStr());
}

// Rows of cells: the column width is the window's width / cells; the row is
// as high as its largest cell, a cell laid out with the height reached so
// far.
TEST_F(TCreditsTest, RowHeights) {
    TCredits* credits = Make(" *Art  | *Music \n---\nName | *Title\n---\n+ Header \nname");
    std::vector<TText*> page = Page(credits);
    ASSERT_EQ(2u, page.size());
    EXPECT_STREQ("Art", page[0]->GetLabel().CStr());
    EXPECT_STREQ("Music", page[1]->GetLabel().CStr());
    EXPECT_EQ(0, page[0]->GetLeft());
    EXPECT_EQ(200, page[1]->GetLeft());
    EXPECT_EQ(200, page[0]->GetWidth());
    EXPECT_EQ(30, page[0]->GetHeight());
    EXPECT_EQ(135, page[0]->GetTop());  // (300 - 30) / 2
    NextPage(credits);
    page = Page(credits);
    ASSERT_EQ(2u, page.size());
    EXPECT_EQ(20, page[0]->GetHeight());  // laid out before the title raised the row
    EXPECT_EQ(30, page[1]->GetHeight());
    NextPage(credits);
    page = Page(credits);
    ASSERT_EQ(2u, page.size());
    EXPECT_STREQ("Header", page[0]->GetLabel().CStr());
    EXPECT_EQ(40, page[0]->GetHeight());
    EXPECT_EQ(120, page[0]->GetTop());  // (300 - 60) / 2
    EXPECT_EQ(20, page[1]->GetHeight());
}

TEST_F(TCreditsTest, EmptyPageAndCarriageReturn) {
    TCredits* credits = Make("A\r\n---\n---\nB");
    ASSERT_EQ(4u, credits->GetLines().size());
    EXPECT_STREQ("A\r", credits->GetLines()[0].CStr());
    NextPage(credits);
    EXPECT_TRUE(Page(credits).empty());  // two breaks in a row
    NextPage(credits);
    ASSERT_EQ(1u, Page(credits).size());
}

// Fade in over 300 ms, hold 4000, fade out over 500.
TEST_F(TCreditsTest, FadeSteps) {
    TCredits* credits = Make("Only");
    TText* text = Page(credits)[0];
    credits->OnTaskAnimate();
    EXPECT_FLOAT_EQ(50.0f / 300, text->GetAlpha());
    for (int i = 0; i < 5; ++i) credits->OnTaskAnimate();
    EXPECT_FLOAT_EQ(1, text->GetAlpha());
    text->SetAlpha(0.5f);
    credits->OnTaskAnimate();  // 350: holding, nothing changes
    EXPECT_FLOAT_EQ(0.5f, text->GetAlpha());
    while (credits->GetElapsed() < 4350) credits->OnTaskAnimate();
    EXPECT_FLOAT_EQ(0.9f, text->GetAlpha());
}

// Fades of 0 ms happen at once, without dividing by zero.
TEST_F(TCreditsTest, ZeroFadesAreImmediate) {
    TCredits* credits = Make("Only", "fadeUp = 0, fadeDown = 0, showTime = 100,");
    TText* text = Page(credits)[0];
    credits->OnTaskAnimate();  // 50: holding
    EXPECT_EQ(0, text->GetAlpha());
    credits->OnTaskAnimate();  // 100: the next page, at full opacity at once
    EXPECT_EQ(0u, credits->GetElapsed());
    Pump(kEventIdle);
    EXPECT_EQ(1, Page(credits)[0]->GetAlpha());
}

TEST_F(TCreditsTest, MissingFileGivesAnEmptyWindow) {
    manager->DoLuaString(screen, "MakeDialog{ Credits{ x = 0, y = 0, w = 400, h = 300, file = 'none.txt' } }");
    std::vector<TCredits*> credits = ChildrenOf<TCredits>(screen);
    ASSERT_EQ(1u, credits.size());
    EXPECT_TRUE(credits[0]->GetLines().empty());
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(credits[0]->OnTaskAnimate());
    EXPECT_TRUE(credits[0]->GetChildren().empty());
}

}  // namespace
