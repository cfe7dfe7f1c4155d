// Text windows: font defaults, alignment flags, label translation through
// the string table, the size error line, labels and redraws, scrolling by a
// start line, and links that press the button they name.
#include "framework/core/files/TStringTable.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TText.h"
#include "tests/framework/windows/WidgetTestSupport.h"

namespace {

const char kTestFace[] = "fonts/test.mvec";

class TTextTest : public WidgetTest {
protected:
    TText* MakeText(const std::string& description, TWindow* parent = nullptr) {
        return Make(parent ? parent : screen, new TText(), description);
    }
    const TTextRun& FirstRun(TText* text) {
        return text->GetTextBlock()->GetLines().at(0)->runs.at(0);
    }
    void UseStringTable(const std::string& rows) {
        const std::string book =
            "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Strings\"><Table>\n" + rows +
            "</Table></Worksheet></Workbook>\n";
        table.LoadFromBuffer(book.data(), static_cast<int32_t>(book.size()));
        table.SetQuiet(true);
        host.stringTable = &table;
        manager->SetUseStringTable(true);
    }
    static std::string Row(const std::string& label, const std::string& text) {
        return "<Row>\n<Cell><Data ss:Type=\"String\">" + label +
               "</Data></Cell>\n<Cell><Data ss:Type=\"String\">" + text +
               "</Data></Cell>\n</Row>\n";
    }

    TStringTable table;
};

TEST_F(TTextTest, FontDefaultsToTheBuiltInGreenFace) {
    struct Case {
        const char* description;
        const char* face;
        int32_t size;
        TVec4 colour;
    } cases[] = {
        {"{w = 200, h = 40, label = 'a'}", "__DEFAULT", 16, TVec4(0, 1, 0, 1)},
        {"{w = 200, h = 40, label = 'a', font = {}}", "__DEFAULT", 16, TVec4(0, 1, 0, 1)},
        {"{w = 200, h = 40, label = 'a', font = {'fonts/test.mvec', 0}}", kTestFace, 12,
         TVec4(0, 1, 0, 1)},
        {"{w = 200, h = 40, label = 'a', font = {'fonts/test.mvec', 25.7, {1, 0.5}}}", kTestFace,
         25, TVec4(1, 0.5f, 0, 1)},
        // Absurd sizes clamp to the int range; a NaN counts as 0.
        {"{w = 200, h = 40, label = 'a', font = {'fonts/test.mvec', 1e12}}", kTestFace,
         INT32_MAX, TVec4(0, 1, 0, 1)},
        {"{w = 200, h = 40, label = 'a', font = {'fonts/test.mvec', -1e20}}", kTestFace,
         INT32_MIN, TVec4(0, 1, 0, 1)},
        {"{w = 200, h = 40, label = 'a', font = {'fonts/test.mvec', 0/0}}", kTestFace, 12,
         TVec4(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        TText* text = MakeText(c.description);
        ASSERT_NE(nullptr, text->GetTextBlock()) << c.description;
        const TTextRun& run = FirstRun(text);
        EXPECT_EQ(textHost.cache.GetFont(str(c.face)), run.font) << c.description;
        EXPECT_EQ(c.size, run.size) << c.description;
        EXPECT_FLOAT_EQ(c.colour.x, run.colour.x) << c.description;
        EXPECT_FLOAT_EQ(c.colour.y, run.colour.y) << c.description;
        EXPECT_FLOAT_EQ(c.colour.z, run.colour.z) << c.description;
        EXPECT_FLOAT_EQ(c.colour.w, run.colour.w) << c.description;
    }
}

TEST_F(TTextTest, FlagsAndDefaultFlagsPlaceTheGlyphs) {
    const char* base = "{w = 200, h = 100, label = 'ii', font = {'fonts/test.mvec', 20}";
    TText* left = MakeText(std::string(base) + "}");
    TText* centred = MakeText(std::string(base) + ", flags = 5}");
    TText* right = MakeText(std::string(base) + ", defflags = 2}");
    TText* overridden = MakeText(std::string(base) + ", defflags = 2, flags = 0}");
    const int32_t leftX = left->GetTextBlock()->GetLines()[0]->x;
    const int32_t centreX = centred->GetTextBlock()->GetLines()[0]->x;
    const int32_t rightX = right->GetTextBlock()->GetLines()[0]->x;
    EXPECT_EQ(leftX, overridden->GetTextBlock()->GetLines()[0]->x);
    EXPECT_GT(centreX, leftX + 50);
    EXPECT_NEAR(rightX - leftX, 2 * (centreX - leftX), 2);
    // Flag 4 centres vertically: the block starts lower than a top-aligned one.
    EXPECT_GT(centred->GetTextBlock()->GetAnchorY() + centred->GetTextBlock()->GetVerticalOffset(),
              left->GetTextBlock()->GetAnchorY() + left->GetTextBlock()->GetVerticalOffset() + 20);
}

TEST_F(TTextTest, LabelsAreTranslatedOnlyWhileTheStringTableIsInUse) {
    const char* description = "{w = 100, h = 20, label = '%s'}";
    struct Case {
        const char* label;
        const char* withTable;
        const char* withoutTable;
    } cases[] = {
        {"#Hello", "Hello", "#Hello"},
        {"12.50", "12.50", "12.50"},
        {"Hello", "Bonjour", "Hello"},
        {"Missing", kMissingString, "Missing"},
        {"", "", ""},
    };
    char text[128];
    for (const Case& c : cases) {
        snprintf(text, sizeof(text), description, c.label);
        EXPECT_STREQ(c.withoutTable, MakeText(text)->GetLabel().CStr()) << c.label;
    }
    UseStringTable(Row("Hello", "Bonjour"));
    for (const Case& c : cases) {
        snprintf(text, sizeof(text), description, c.label);
        EXPECT_STREQ(c.withTable, MakeText(text)->GetLabel().CStr()) << c.label;
    }
}

TEST_F(TTextTest, ZeroSizedWindowLogsAndIgnoresEverything) {
    TText* text = MakeText("{name = 'caption', label = 'Hello', h = 20}");
    EXPECT_TRUE(Traced(
        "ERROR: Attempting to create text window of size(0,0): named 'caption', label 'Hello'"));
    EXPECT_EQ(nullptr, text->GetTextBlock());
    text->SetLabel("other");
    text->SetScroll(1.0f, 0.0f);
    text->SetRotation(90.0f, 0, 0);
    TPoint p(0, 0);
    EXPECT_FALSE(text->OnMouseDown(&p));
    EXPECT_FALSE(text->OnMouseMove(&p));
    EXPECT_STREQ("", text->GetLabel().CStr());
    EXPECT_EQ(0, text->GetLineCount());
    EXPECT_EQ(0, text->GetMaxScroll());
    host.calls.clear();
    text->Draw();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TTextTest, EveryRealLabelChangeRedrawsAndLaysOutOnce) {
    TText* text = MakeText("{w = 100, h = 20}");
    TTextBlock* block = text->GetTextBlock();
    ASSERT_NE(nullptr, block);
    DrawFrame();
    ASSERT_FALSE(manager->IsDirty());
    // A label filled later shows at once (the empty text is no exception).
    text->SetLabel("late");
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_STREQ("late", text->GetLabel().CStr());
    DrawFrame();
    const uint32_t layouts = block->GetLayoutCount();
    text->SetLabel("late");
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_EQ(layouts, block->GetLayoutCount());
    text->SetLabel("");
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(layouts + 1, block->GetLayoutCount());
    // A fade step redraws too (a still screen draws only what marks it);
    // the same opacity again does not.
    DrawFrame();
    text->SetAlpha(0.25f);
    EXPECT_TRUE(manager->IsDirty());
    DrawFrame();
    text->SetAlpha(0.25f);
    EXPECT_FALSE(manager->IsDirty());
}

TEST_F(TTextTest, ScrollingToTheEndStartsHalfALinePastTheMaximum) {
    // Ten lines of 10 pixels in a box of 40: four fit, six scroll away.
    TText* text = MakeText(
        "{w = 100, h = 40, font = {'fonts/test.mvec', 10},"
        " label = 'a<br>a<br>a<br>a<br>a<br>a<br>a<br>a<br>a<br>a'}");
    ASSERT_EQ(10, text->GetLineCount());
    EXPECT_EQ(6, text->GetMaxScroll());
    DrawFrame();
    text->SetScroll(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(6.5f, text->GetTextBlock()->GetScroll());
    EXPECT_TRUE(manager->IsDirty());
    text->SetScroll(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, text->GetTextBlock()->GetScroll());
    text->SetScroll(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(3.25f, text->GetTextBlock()->GetScroll());
}

// Text windows drawn through a real vector drawer: what reaches the
// renderer, compared with the window's layout (or one made alike) drawn
// with the arguments the window must hand it.
class TTextDrawTest : public TTextTest {
protected:
    void SetUp() override {
        TTextTest::SetUp();
        textHost.drawer = &drawer;
        drawer.SetLineOffsets(TVecLineOffsets{0, 0, 0});
    }
    // The segments drawn by draw, as text.
    template <class F>
    std::vector<std::string> Drawn(F draw) {
        textHost.segments.clear();
        draw();
        std::vector<std::string> out;
        char line[128];
        for (const textfix::Segment& s : textHost.segments) {
            snprintf(line, sizeof(line), "%g,%g %g,%g #%08x", s.x1, s.y1, s.x2, s.y2,
                     static_cast<unsigned>(s.colour));
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> DrawnByWindow(TText* text) {
        return Drawn([text] { text->Draw(); });
    }
    std::vector<std::string> DrawnByLayout(TTextBlock* layout, const TRect& box, float lineScale,
                                           int32_t padding, float alpha) {
        return Drawn([=] { layout->Draw(box, lineScale, padding, alpha, nullptr); });
    }

    TQvMiniVecDraw drawer;
};

TEST_F(TTextDrawTest, DrawingHandsTheBoxLineScalePaddingAndAlphaToTheLayout) {
    // Four lines of 10 in a box 40 high with 3 between lines: three fit.
    TText* text = MakeText(
        "{w = 100, h = 40, padding = 3, font = {'fonts/test.mvec', 10},"
        " label = 'ab<br>cd<br>ef<br>gh'}");
    EXPECT_EQ(3, text->GetPadding());
    text->SetAlpha(0.5f);
    host.calls.clear();
    const std::vector<std::string> drawn = DrawnByWindow(text);
    EXPECT_EQ((std::vector<std::string>{"Begin2d", "End2d"}), host.calls);
    ASSERT_FALSE(drawn.empty());
    TTextBlock* layout = text->GetTextBlock();
    EXPECT_EQ(DrawnByLayout(layout, TRect(0, 0, 100, 40), 1.0f, 3, 0.5f), drawn);
    // Each argument shows in what is drawn: another box, line scale,
    // padding or alpha would have drawn something else.
    EXPECT_NE(DrawnByLayout(layout, TRect(0, 0, 100, 360), 1.0f, 3, 0.5f), drawn);
    EXPECT_NE(DrawnByLayout(layout, TRect(5, 5, 105, 45), 1.0f, 3, 0.5f), drawn);
    EXPECT_NE(DrawnByLayout(layout, TRect(0, 0, 100, 40), 1.25f, 3, 0.5f), drawn);
    EXPECT_NE(DrawnByLayout(layout, TRect(0, 0, 100, 40), 1.0f, 0, 0.5f), drawn);
    EXPECT_NE(DrawnByLayout(layout, TRect(0, 0, 100, 40), 1.0f, 3, 1.0f), drawn);
}

// "rotation" turns the text about an origin read like a position: the
// "rotationAlign" bits shift it by the window's extent (never inside the
// centred band), then it resolves against the parent (480 x 360).
TEST_F(TTextDrawTest, RotationKeysTurnTheTextAboutTheResolvedOrigin) {
    const int kCenter = 80000, kMax = 160000;
    struct Case {
        std::string keys;
        float degrees;  // 0: not turned
        int32_t originX, originY;
    } cases[] = {
        {"rotation = 90", 90, 0, 0},
        {"rotation = 30, rotationOriginX = 10, rotationOriginY = 20", 30, 10, 20},
        {"rotation = 90, rotationOriginX = 50, rotationOriginY = 20, rotationAlign = 1", 90, 0, 20},
        {"rotation = 90, rotationOriginX = 150, rotationOriginY = 70, rotationAlign = 10", 90, 50,
         30},
        {"rotation = 90, rotationOriginY = 70, rotationAlign = 4", 90, 0, 50},
        {"rotation = 90, rotationOriginX = " + std::to_string(kCenter) + ", rotationAlign = 1",
         90, 190, 0},
        {"rotation = 90, rotationOriginX = -10, rotationOriginY = " + std::to_string(kMax - 30),
         90, 470, 330},
        {"rotation = -45, rotationOriginX = -2147483648, rotationAlign = 1", -45,
         480 + INT32_MIN, 0},
        {"rotation = 0, rotationOriginX = 10, rotationOriginY = 20", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string description =
            "{w = 100, h = 40, font = {'fonts/test.mvec', 20}, label = 'ab', " + c.keys + "}";
        TText* text = MakeText(description);
        const std::vector<std::string> drawn = DrawnByWindow(text);
        ASSERT_FALSE(drawn.empty()) << description;
        TTextBlock* expected = TTextBlock::Create("ab", 100, 40, 0, kTestFace, 20, TVec4(0, 1, 0, 1));
        if (c.degrees != 0) expected->SetRotation(c.degrees, c.originX, c.originY);
        EXPECT_EQ(DrawnByLayout(expected, TRect(0, 0, 100, 40), 1.0f, 0, 1.0f), drawn)
            << description;
        // Another origin draws otherwise.
        expected->SetRotation(c.degrees == 0 ? 90 : c.degrees, c.originX == 0 ? 1 : c.originX / 2,
                              c.originY);
        EXPECT_NE(DrawnByLayout(expected, TRect(0, 0, 100, 40), 1.0f, 0, 1.0f), drawn)
            << description;
        TTextBlock::Delete(expected);
    }
}

class TTextLinkTest : public TTextTest {
protected:
    void SetUp() override {
        TTextTest::SetUp();
        dialog = PushDialog("dialog", 0, 0, 400, 300);
        links = MakeText(
            "{w = 300, h = 60, font = {'fonts/test.mvec', 20},"
            " label = \"<a id='a'>aaaa</a> <a id='b'>aaaa</a> <a id='gone'>aaaa</a>"
            " <a id='plain'>aaaa</a>\"}",
            dialog);
        pressA = Make(dialog, new TButton(), "{name = 'a'}");
        Make(dialog, new TWindow(), "{name = 'plain'}");
        ASSERT_EQ("a", Link(kA));
        ASSERT_EQ("b", Link(kB));
        ASSERT_EQ("gone", Link(kGone));
        ASSERT_EQ("plain", Link(kPlain));
    }
    std::string Link(const TPoint& p) { return links->GetTextBlock()->GetLinkAt(p, 0).CStr(); }
    std::vector<std::string> Posted() {
        std::vector<std::string> out;
        manager->DeliverPostedMessages();
        for (const auto& d : ScriptDoubleLog().delivered)
            out.push_back(std::to_string(d.kind) + " " + d.name);
        return out;
    }

    // Points over the four links (each about 30 pixels wide).
    const TPoint kA{15, 10}, kB{50, 10}, kGone{85, 10}, kPlain{120, 10};
    ProbeModal* dialog = nullptr;
    TText* links = nullptr;
    TButton* pressA = nullptr;
};

TEST_F(TTextLinkTest, ReleaseOnThePressedLinkPressesItsButton) {
    TPoint down = kA, up = kB;
    EXPECT_TRUE(links->OnMouseDown(&down));
    EXPECT_TRUE(links->OnMouseUp(&up));  // a -> b: nothing
    EXPECT_TRUE(Posted().empty());
    EXPECT_FALSE(links->OnMouseUp(&up));  // the pressed link was cleared
    down = kA;
    up = kA;
    EXPECT_TRUE(links->OnMouseDown(&down));
    EXPECT_TRUE(links->OnMouseUp(&up));  // a -> a: the button a
    EXPECT_EQ((std::vector<std::string>{"3 a"}), Posted());
    TPoint nowhere(290, 50);
    EXPECT_FALSE(links->OnMouseDown(&nowhere));
}

TEST_F(TTextLinkTest, LinksWithoutAButtonOnlyLog) {
    TPoint p = kGone;
    links->OnMouseDown(&p);
    EXPECT_TRUE(links->OnMouseUp(&p));
    EXPECT_TRUE(Traced("ERROR: Command window gone not found"));
    p = kPlain;
    links->OnMouseDown(&p);
    EXPECT_TRUE(links->OnMouseUp(&p));
    EXPECT_TRUE(Traced("ERROR: Command window plain not a derived class of TButton"));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TTextLinkTest, HoveringTracksTheMouseUntilItLeaves) {
    TPoint p = kA;
    DrawFrame();
    EXPECT_TRUE(links->OnMouseMove(&p));
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(1u, manager->GetTrackedWindows().size());
    EXPECT_FALSE(links->OnMouseMove(&p));  // unchanged
    EXPECT_STREQ("a", links->GetTextBlock()->GetHoverLink().CStr());
    EXPECT_TRUE(links->OnMouseLeave());
    EXPECT_STREQ("", links->GetTextBlock()->GetHoverLink().CStr());
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
}

}  // namespace
