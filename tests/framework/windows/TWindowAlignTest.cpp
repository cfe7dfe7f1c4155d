// Window layout: the position and extent encoding, align bits, halvings
// toward zero and the second pass that sets only what is still 0.
#include <string>

#include "framework/script/TScript.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

const int kCenter = 80000;
const int kMax = 160000;

class TWindowAlignTest : public WindowTest {
protected:
    // Aligns a new child of a parent of the given size with the description.
    TRect AlignIn(int parentWidth, int parentHeight, const std::string& description,
                  TWindow* child = nullptr) {
        TWindow* parent = new TWindow();
        parent->SetSize(parentWidth, parentHeight);
        screen->AddChild(parent, true);
        if (child == nullptr) child = new TWindow();
        parent->AddChild(child, true);
        Align(child, description);
        const TRect rect = child->GetRect();
        screen->RemoveChild(parent);
        delete parent;
        return rect;
    }
    void Align(TWindow* window, const std::string& description) {
        const std::string code = "gDescription = " + description;
        EXPECT_EQ(lua.DoLuaString(code.c_str()), 0) << code;
        lua_State* L = lua.GetState();
        lua_pushstring(L, "gDescription");
        lua_gettable(L, LUA_GLOBALSINDEX);
        TWindowStyle style(L);
        window->Align(&style);
    }
    TScript lua;
};

std::string Desc(int x, int y, int w, int h, int align = -1) {
    std::string d = "{ x = " + std::to_string(x) + ", y = " + std::to_string(y) +
                    ", w = " + std::to_string(w) + ", h = " + std::to_string(h);
    if (align != -1) d += ", align = " + std::to_string(align);
    return d + " }";
}

TEST_F(TWindowAlignTest, EncodingTable) {
    struct Case {
        const char* what;
        std::string description;
        TRect expected;  // left, top, right, bottom in a 480 x 360 parent
    } cases[] = {
        {"plain", Desc(10, 20, 30, 40), TRect(10, 20, 40, 60)},
        {"centred", Desc(kCenter, kCenter, 100, 50), TRect(190, 155, 290, 205)},
        {"centred + 10 below", Desc(10, kCenter + 10, 100, 50), TRect(10, 165, 110, 215)},
        {"centred odd sizes truncate", Desc(kCenter, kCenter, 101, 51), TRect(190, 155, 291, 206)},
        {"far edge, right-aligned", Desc(kMax - 10, 0, 100, 10, 2), TRect(370, 0, 470, 10)},
        {"far edge without align", Desc(kMax - 10, 0, 100, 10), TRect(470, 0, 570, 10)},
        {"negative without align", Desc(-20, 0, 10, 10), TRect(460, 0, 470, 10)},
        {"negative with align 0", Desc(-20, 0, 10, 10, 0), TRect(-20, 0, -10, 10)},
        {"centre bit on plain", Desc(100, 100, 50, 21, 1 | 4), TRect(75, 90, 125, 111)},
        {"centre bit ignored when centred", Desc(kCenter, 0, 100, 10, 1), TRect(190, 0, 290, 10)},
        {"bottom bit", Desc(0, 100, 10, 30, 8), TRect(0, 70, 10, 100)},
        {"relative extent", Desc(30, 0, kMax - 10, 10), TRect(30, 0, 470, 10)},
        {"centred span", Desc(kCenter + 20, 0, kMax, 10), TRect(40, 0, 480, 10)},
        {"centred span left", Desc(kCenter - 20, 0, kMax, 10), TRect(0, 0, 440, 10)},
        {"negative extent names far edge", Desc(100, 0, -30, 10), TRect(70, 0, 100, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectText(AlignIn(480, 360, c.description)), RectText(c.expected)) << c.what;
    }
}

TEST_F(TWindowAlignTest, EncodedValuesWaitForExtents) {
    // Parent without width: encoded x stops the alignment.
    EXPECT_EQ(RectText(AlignIn(0, 360, Desc(kCenter, 0, 100, 10))), RectText(TRect()));
    // Own extent 0 with an encoded position: nothing yet.
    EXPECT_EQ(RectText(AlignIn(480, 360, Desc(kCenter, 0, 0, 10))), RectText(TRect()));
}

TEST_F(TWindowAlignTest, FitWindowIsCentredBySecondPass) {
    TWindow* parent = new TWindow();
    parent->SetSize(480, 360);
    screen->AddChild(parent, true);
    TWindow* box = new TWindow();
    parent->AddChild(box, true);
    const std::string description = "{ x = 80000, y = 80000 }";
    Align(box, description);  // Init: extent 0, stays put
    EXPECT_EQ(RectText(box->GetRect()), RectText(TRect()));
    TWindow* child = new TWindow();
    child->SetSize(100, 50);
    box->AddChild(child, true);
    box->FitToChildren();
    Align(box, description);  // PostInit
    EXPECT_EQ(RectText(box->GetRect()), RectText(TRect(190, 155, 290, 205)));
    // Set values stay: a second alignment changes nothing already non-zero.
    Align(box, Desc(5, 5, 7, 7));
    EXPECT_EQ(RectText(box->GetRect()), RectText(TRect(190, 155, 290, 205)));
    screen->RemoveChild(parent);
    delete parent;
}

TEST_F(TWindowAlignTest, WithoutParentOnlyPlainValuesAndAlignShift) {
    TWindow loose;
    Align(&loose, Desc(100, 100, 40, 40, 2 | 8));
    EXPECT_EQ(RectText(loose.GetRect()), RectText(TRect(60, 60, 100, 100)));
}

// Numbers at the ends of the int range work out in wider arithmetic and land
// clamped, never wrapped.
TEST_F(TWindowAlignTest, HugeValuesDoNotOverflow) {
    struct Case {
        const char* what;
        std::string description;
        TRect expected;  // in a 480 x 360 parent
    } cases[] = {
        // x from the far edge with a relative width: d = x + 480 - kMax =
        // 2147324127, the position 2d clamps to the largest and the extent
        // w + 480 - 2d - kMax = -2147324127 leaves the right edge at 159520;
        // y = INT32_MIN without align counts from the bottom.
        {"largest x and w, smallest y", Desc(INT32_MAX, INT32_MIN, INT32_MAX, 10),
         TRect(INT32_MAX, 360 + INT32_MIN, 159520, 370 + INT32_MIN)},
        // Centring shifts the smallest x further down: clamped to INT32_MIN.
        {"smallest x, centred", Desc(INT32_MIN, 0, 100, 10, 1),
         TRect(INT32_MIN, 0, INT32_MIN + 100, 10)},
        // An extent below the far-edge band stays as it is.
        {"smallest w", Desc(10, 0, INT32_MIN, 10), TRect(10, 0, 10 + INT32_MIN, 10)},
        // A centred relative height: h + 360 - kMax = 2147324007 from the top.
        {"largest h, centred", Desc(0, kCenter, 10, INT32_MAX), TRect(0, 0, 10, 2147324007)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectText(c.expected), RectText(AlignIn(480, 360, c.description))) << c.what;
    }
}

}  // namespace
