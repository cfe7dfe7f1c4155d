// The movie window where no player can be had: it fails at once, leaves no
// window behind and puts back the cursor; Stop is harmless at any time and
// paints the play area black unless the program is shutting down.
#include "tests/framework/windows/win32/movie/MovieTestSupport.h"

namespace {

TEST_F(MovieTest, UnregisteredPlayerFailsAtOnceWithoutWindows) {
    movieHost.progId = "VelmoraTests.NoSuchPlayer.1";
    const ULONG_PTR classCursor = ClassCursor();
    for (bool allowInput : {false, true}) {
        const std::vector<HWND> topBefore = ThreadTopWindows();
        movieHost.calls.clear();
        TMovieWindow movie("intro.swf");
        EXPECT_FALSE(movie.Start(false, true, allowInput)) << allowInput;
        EXPECT_EQ(ThreadTopWindows(), topBefore) << allowInput;
        EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty()) << allowInput;
        EXPECT_EQ(movieHost.calls, (std::vector<std::string>{"cursor off", "cursor on"}));
        EXPECT_EQ(ClassCursor(), classCursor);
        EXPECT_FALSE(manager->IsDrawingSuspended());
        EXPECT_FALSE(manager->IsInputBlocked());
        EXPECT_FALSE(movie.IsPlaying());
        movie.Destroy();
    }
}

TEST_F(MovieTest, MovieFoundNowhereFailsWithoutWindows) {
    TMovieWindow movie("missing-movie.swf");
    EXPECT_FALSE(movie.Start(false, false, false));
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    EXPECT_TRUE(movieHost.cursorShown);
    movie.Destroy();
}

TEST_F(MovieTest, StopTwiceClearsToBlackEachTimeAndKeepsTheCursorFlag) {
    movieHost.cursorShown = false;
    TMovieWindow movie("intro.swf");  // the flag as it was at construction
    movieHost.cursorShown = true;
    movie.Stop();
    movie.Stop();
    EXPECT_EQ(host.CountCalls("BeginDraw"), 2);
    EXPECT_EQ(host.CountCalls("FillRect 0,0,480,360 in 0,0,480,360 colour 0,0,0,0"), 2);
    EXPECT_EQ(host.CountCalls("EndDraw present"), 2);
    EXPECT_FALSE(movieHost.cursorShown);
    EXPECT_EQ(movieHost.calls.front(), "invalidate cursor image");
    movie.Destroy();
    movie.Stop();  // no state: nothing
    EXPECT_EQ(host.CountCalls("BeginDraw"), 3);
}

TEST_F(MovieTest, StopAtShutdownDrawsNothing) {
    TMovieWindow movie("intro.swf");
    DeleteManager();
    movie.Stop();
    EXPECT_EQ(host.CountCalls("BeginDraw"), 0);
    movie.Destroy();
}

}  // namespace
