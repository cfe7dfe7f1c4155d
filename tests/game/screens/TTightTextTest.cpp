#include "game/screens/TTightText.h"

#include <gtest/gtest.h>

#include "tests/game/GameWindowTestSupport.h"

namespace {

class TTightTextTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("TightText", &TTightText::Create);
    }

    TTightText* Make(const std::string& fields) {
        manager->DoLuaString(screen, ("MakeDialog{ TightText{ font = { '', 20 }, " + fields + " } }").c_str());
        std::vector<TTightText*> texts = ChildrenOf<TTightText>(screen);
        EXPECT_EQ(1u, texts.size());
        return texts.empty() ? nullptr : texts.front();
    }
};

// A one-line label in a 300 x 40 box ends with its glyphs' size at the same
// place; a later label keeps that size.
TEST_F(TTightTextTest, SizeOfTheGlyphs) {
    TTightText* text = Make("x = 20, y = 30, w = 300, h = 40, label = '#Harbour'");
    ASSERT_NE(nullptr, text);
    TRect extent(0, 0, 0, 0);
    text->GetTextExtent(&extent);
    // The window takes the glyphs' extent, not the 300 x 40 box (these
    // tests have no font cache, so the extent may have no width).
    EXPECT_LT(extent.right - extent.left, 300);
    EXPECT_NE(TPoint(300, 40), TPoint(text->GetWidth(), text->GetHeight()));
    EXPECT_EQ(extent.right - extent.left, text->GetWidth());
    EXPECT_EQ(extent.bottom - extent.top, text->GetHeight());
    EXPECT_EQ(20, text->GetLeft());
    EXPECT_EQ(30, text->GetTop());
    const int32_t width = text->GetWidth();
    text->SetLabel("A much longer harbour name");
    EXPECT_EQ(width, text->GetWidth());
    EXPECT_STREQ("TTightText", text->GetClassName());
    EXPECT_TRUE(text->IsKindOf(TText::ClassId()));
}

TEST_F(TTightTextTest, EmptyAndSizelessLabels) {
    TTightText* empty = Make("x = 0, y = 0, w = 300, h = 40, label = ''");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetWidth());
    TearDown();
    SetUp();
    TTightText* sizeless = Make("x = 0, y = 0, label = 'No box'");
    ASSERT_NE(nullptr, sizeless);
    EXPECT_EQ(0, sizeless->GetWidth());
    EXPECT_EQ(0, sizeless->GetHeight());
}

}  // namespace
