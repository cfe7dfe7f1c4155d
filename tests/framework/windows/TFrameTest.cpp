// Frames: the description keys, the positions of every image drawn (texture
// centres in the enlarged drawing area), the fill, the clips, a taller
// ornament, a frame cut at the screen's edge, and the viewport and clip
// stacks left balanced for the draw walk.
#include "framework/windows/TFrame.h"
#include "tests/framework/windows/TextureTestHost.h"

namespace {

class TFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.manager = manager = new TWindowManager();
        screen = new TScreen();
        manager->SetScreen(screen);
        host.AddImage("corner", 8, 8);
        host.AddImage("top", 8, 8);
        host.AddImage("left", 8, 8);
        host.AddImage("tall", 20, 16);
        host.AddImage("temp/error", 4, 4);
    }
    void TearDown() override {
        delete manager;
        host.manager = nullptr;
    }

    // A frame on the screen at (x, y), w x h, set up from the description.
    TFrame* Make(int x, int y, int w, int h, const std::string& description) {
        TFrame* frame = new TFrame();
        frame->SetPosition(x, y);
        frame->SetSize(w, h);
        screen->AddChild(frame, true);
        TWindowStyle* style = styles.Make(description);
        frame->Init(style);
        delete style;
        return frame;
    }

    // Draws the frame through the draw walk; the stacks end as they began.
    void Draw(TFrame* frame) {
        host.calls.clear();
        host.draws.clear();
        frame->DrawTree(0);
        EXPECT_EQ(host.viewports.size(), 1u);
        EXPECT_EQ(host.clips.size(), 1u);
    }

    std::vector<std::string> DrawsOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& d : host.draws) {
            if (d.compare(0, 6 + name.size(), "draw " + name + " ") == 0) found.push_back(d);
        }
        return found;
    }

    FakeAppClock clock{1000};
    TextureTestHost host;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    StyleMaker styles;
};

// Centres of a 100 x 50 window at (200, 100) with 8 x 8 parts: the drawing
// area grows by 8 on every side, so the window's corner is at (8, 8).
TEST_F(TFrameTest, ImageCentresFor100By50With8By8Parts) {
    TFrame* frame = Make(200, 100, 100, 50, "{ corner = 'corner', top = 'top', left = 'left' }");
    Draw(frame);

    std::vector<std::string> expected;
    for (int x = 12; x <= 108; x += 8) {
        expected.push_back("draw top " + std::to_string(x) + ",4 alpha 1");
        expected.push_back("draw top " + std::to_string(x) + ",62 alpha 1");
    }
    for (int y = 12; y <= 60; y += 8) {
        expected.push_back("draw left 4," + std::to_string(y) + " alpha 1");
        expected.push_back("draw left 112," + std::to_string(y) + " alpha 1");
    }
    expected.push_back("draw corner 4,4 alpha 1");     // top-left
    expected.push_back("draw corner 112,4 alpha 1");   // top-right
    expected.push_back("draw corner 112,62 alpha 1");  // bottom-right
    expected.push_back("draw corner 4,62 alpha 1");    // bottom-left
    EXPECT_EQ(host.draws, expected);
    EXPECT_EQ(DrawsOf("top").size(), 26u);  // 13 along each of two edges

    // Every image in the enlarged area; edges clipped at the window's far
    // side, corners and the rest by the whole area.
    const TRect area(192, 92, 308, 158);
    for (const TRect& viewport : host.drawViewports) EXPECT_EQ(RectText(viewport), RectText(area));
    EXPECT_EQ(RectText(host.drawClips.front()), "192,92,300,158");
    EXPECT_EQ(RectText(host.drawClips[26]), "192,92,308,150");
    EXPECT_EQ(RectText(host.drawClips.back()), RectText(area));
}

TEST_F(TFrameTest, WhiteFillUnlessEmpty) {
    TFrame* frame = Make(200, 100, 100, 50, "{ top = 'top' }");
    Draw(frame);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], "FillRect 0,0,100,50 in 200,100,300,150 colour 1,1,1,1");
    // Only a top image: top and bottom edges, nothing else.
    EXPECT_EQ(host.draws.size(), DrawsOf("top").size());
    EXPECT_FALSE(host.draws.empty());

    TFrame* empty = Make(10, 10, 40, 40, "{ top = 'top', empty = true }");
    Draw(empty);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(host.draws.empty());
}

TEST_F(TFrameTest, ColourAndAlphaKeys) {
    TFrame* frame = Make(200, 100, 16, 16,
                         "{ color = { 0.5, 0.25, 0 }, alpha = 0.5, corner = 'corner' }");
    Draw(frame);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], "FillRect 0,0,16,16 in 200,100,216,116 colour 0.5,0.25,0,0");
    ASSERT_EQ(host.draws.size(), 4u);
    for (const std::string& d : host.draws) EXPECT_NE(d.find("alpha 0.5"), std::string::npos) << d;
}

TEST_F(TFrameTest, TallerOrnamentRaisesTheAreaAndRestsOnTheTopEdge) {
    TFrame* frame = Make(200, 100, 100, 50, "{ top = 'top', ornament = 'tall' }");
    Draw(frame);
    // O = 16: the area starts 16 above the window; the top edge sits just
    // above the window, the ornament centred over it.
    ASSERT_FALSE(host.drawViewports.empty());
    EXPECT_EQ(RectText(host.drawViewports.front()), "200,84,300,158");
    EXPECT_EQ(DrawsOf("top").front(), "draw top 4,12 alpha 1");
    EXPECT_EQ(DrawsOf("tall"), std::vector<std::string>{"draw tall 50,8 alpha 1"});
    EXPECT_EQ(host.draws.back(), "draw tall 50,8 alpha 1");  // drawn last
}

// At the screen's edges the area keeps what fits; the images stay on the
// window's edges (the cut parts fall outside the screen) instead of moving
// over the window.
TEST_F(TFrameTest, FrameAtTheScreensEdgeStaysOnItsWindow) {
    TFrame* frame = Make(0, 3, 100, 50, "{ corner = 'corner', top = 'top', left = 'left' }");
    Draw(frame);
    ASSERT_FALSE(host.drawViewports.empty());
    EXPECT_EQ(RectText(host.drawViewports.front()), "0,0,108,61");
    // Window corner at (0, 3) of the area.
    EXPECT_EQ(DrawsOf("top").front(), "draw top 4,-1 alpha 1");
    EXPECT_EQ(DrawsOf("left").front(), "draw left -4,7 alpha 1");
    EXPECT_EQ(DrawsOf("left")[1], "draw left 104,7 alpha 1");
    EXPECT_EQ(DrawsOf("corner").front(), "draw corner -4,-1 alpha 1");
    EXPECT_EQ(DrawsOf("corner")[2], "draw corner 104,57 alpha 1");
}

// A window far wider or taller than the screen draws only the edge images
// that reach the screen, and they sit where the walk from the window's
// corner puts them however far the window reaches.
TEST_F(TFrameTest, HugeWindowDrawsOnlyTheEdgeImagesOnTheScreen) {
    struct Case {
        int x, y, width, height;
        size_t tops, lefts;  // per edge
    } cases[] = {
        // The window's corner at (8, 8), the area's at the screen's: columns
        // centred at 12, 20, ... up to 484, the last touching the screen's
        // right edge; rows likewise from 12 to 356.
        {8, 8, 1000000, 1000000, 60, 45},
        {8, 8, 500000000, 400000000, 60, 45},
        {8, 8, 2000000000, 2000000000, 60, 45},
        // Starting 4000 left of the screen: the columns before the one
        // touching its left edge (centred at -4) are skipped; 40 high: 6 rows.
        {-4000, 8, 500000000, 40, 62, 6},
        // Reaching the int range's end: the area (92, 0) to the range's
        // end, the window's corner at (8, 8) in it; columns from 12 to 388
        // + 4 (the screen's right edge in the area).
        {100, 8, 2147483600, 2147483647, 48, 45},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.x) + " " + std::to_string(c.width);
        TFrame* frame = Make(c.x, c.y, c.width, c.height, "{ top = 'top', left = 'left' }");
        Draw(frame);
        const std::vector<std::string> tops = DrawsOf("top");
        const std::vector<std::string> lefts = DrawsOf("left");
        EXPECT_EQ(2 * c.tops, tops.size()) << what;
        EXPECT_EQ(2 * c.lefts, lefts.size()) << what;
        if (c.width == 2147483600) {
            ASSERT_FALSE(host.drawViewports.empty());
            EXPECT_EQ(RectText(host.drawViewports.back()), "92,0,2147483647,2147483647");
            EXPECT_EQ(tops.front(), "draw top 12,4 alpha 1");
        }
        screen->RemoveChild(frame);
        delete frame;
    }
    // The columns of a frame reaching in from the left stay on the grid
    // that starts at its corner (-4000 + 4 + 8k).
    TFrame* frame = Make(-4000, 8, 500000000, 40, "{ top = 'top' }");
    Draw(frame);
    ASSERT_FALSE(DrawsOf("top").empty());
    EXPECT_EQ("draw top -4,4 alpha 1", DrawsOf("top").front());
    EXPECT_EQ("draw top 4,4 alpha 1", DrawsOf("top").at(2));
}

TEST_F(TFrameTest, MissingImageShowsTheErrorPictureEmptyNameKeepsTheImage) {
    TFrame* frame = Make(200, 100, 8, 8, "{ corner = 'nothing/here' }");
    EXPECT_EQ(host.requests, (std::vector<std::string>{"plain nothing/here 0", "plain temp/error 0"}));
    Draw(frame);
    EXPECT_EQ(DrawsOf("temp/error").size(), 4u);

    host.requests.clear();
    TWindowStyle* style = styles.Make("{ corner = '' }");
    frame->Init(style);
    delete style;
    EXPECT_TRUE(host.requests.empty());
    Draw(frame);
    EXPECT_EQ(DrawsOf("temp/error").size(), 4u);
}

TEST_F(TFrameTest, IdentityAndCreation) {
    TWindow* frame = TFrame::Create();
    EXPECT_STREQ(frame->GetClassName(), "TFrame");
    EXPECT_EQ(TFrame::ClassId(), MakeClassId(&TFrame::Create));
    EXPECT_TRUE(frame->IsKindOf(TFrame::ClassId()));
    EXPECT_TRUE(frame->IsKindOf(TAnimationWindow::ClassId()));
    EXPECT_TRUE(frame->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(TAnimationWindow().IsKindOf(TFrame::ClassId()));
    delete frame;
}

}  // namespace
