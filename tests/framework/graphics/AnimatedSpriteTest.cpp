// Animated sprites with their scripts on an injected clock and a test task
// list: frames in time, pausing, the script functions and the animation
// vocabulary, restarting, dying, errors, bounds and drawing.
#include "framework/graphics/TAnimatedSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/core/TClock.h"
#include "framework/core/TMersenneTwister.h"
#include "framework/core/TTaskList.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TSpriteHost.h"
#include "framework/script/TScript.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/SpriteTestHost.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"
#include "tests/framework/script/ScriptTestSupport.h"

namespace {

using gfxtest::RendererLog;
using script_test::FakeTime;

// Runs sprites against the fixture's own host, in-memory files and a fake clock. The clock moves
// only through Tick, so waits in the scripts can be checked to the millisecond.
class AnimatedSpriteTest : public script_test::ScriptFixture {
protected:
    AnimatedSpriteTest() : mPreviousHost(SetSpriteHost(&host)) {
        ResetFileSystem();
        RendererLog().Reset();
        FakeTime() = 1000;
        // A 32 x 8 sheet of four 8 x 8 frames.
        files.Add("anims/sheet.png", imagefix::MakeRgbaPng(32, 8, [](uint32_t x, uint32_t) {
                      return 0xFF000000u | x;
                  }));
    }
    ~AnimatedSpriteTest() override {
        // The sprites go first, while the host and its task list are still there. The previous
        // host must be back before this one is destroyed, or the global pointer would dangle.
        sprites.clear();
        host.tasks.Clear();
        SetSpriteHost(mPreviousHost);
        RendererLog().Reset();
        ResetFileSystem();
    }

    // An animation of four frames (registration (2, 3)) with script.
    void AddAnim(const std::string& name, const std::string& script) {
        // The four frames lie side by side at x 0, 8, 16 and 24 of the sheet. The script goes in
        // unescaped, so the scripts here use single-quoted strings and no '<' or '&'.
        std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
        for (int i = 0; i < 4; ++i)
            xml += "<frame x=\"" + std::to_string(8 * i) +
                   "\" y=\"0\" w=\"8\" h=\"8\" regx=\"2\" regy=\"3\"/>";
        xml += "</framelist><script>" + script + "</script></sequence>";
        files.Add(name, imagefix::Bytes(xml.begin(), xml.end()));
    }

    // A new sprite showing the animation, kept by the fixture.
    TAnimatedSprite* Sprite(const std::string& anim) {
        // The vector holds a reference, so the raw pointer stays valid until the destructor clears
        // it, even if a parent lets the sprite go. An empty name leaves the sprite without an
        // image.
        TAnimatedSpritePtr sprite = TAnimatedSprite::Create(0);
        if (!anim.empty()) sprite->SetImage(TAnimatedTexture::Get(anim.c_str()));
        sprites.push_back(sprite);
        return sprite.get();
    }

    // Lets ms pass on the application clock and runs the task list once.
    void Tick(uint32_t ms) {
        // Time moves before the tasks run, so a wait that ends exactly now is over in this pass.
        // However large ms is, the list runs once.
        FakeTime() += ms;
        host.tasks.RunAll(0);
    }

    // Runs code in the sprite's script state and gives the number in result.
    double Eval(TAnimatedSprite* sprite, const std::string& expression) {
        // -12345 stands for a sprite without a script state. The value travels through the global
        // "result" and is read as a number, which is why the tests turn booleans into one with
        // "and 1 or 0".
        TScript* script = sprite->GetScriptState();
        if (!script) return -12345;
        script->DoLuaString(("result = " + expression).c_str());
        return script_test::GlobalNumber(script->GetState(), "result");
    }

    TTestSpriteHost host;
    gfxtest::TFakeTextureScope link;
    imagefix::MemoryFiles files;
    std::vector<TAnimatedSpritePtr> sprites;

private:
    // Declared after host on purpose: its initializer installs host, and members are built in the
    // order they are declared.
    TSpriteHost* mPreviousHost;
};

TEST_F(AnimatedSpriteTest, FramesAlternateInTheSpritesClockTimeAndStopWithIt) {
    AddAnim("anims/blink.xml", "function DoAnim() delay(500); while true do frames{1,2} end end");
    TAnimatedSprite* s = Sprite("anims/blink");
    TClock clock;
    clock.Resume();
    s->SetClock(&clock);
    // Play runs the function up to its first wait. delay(500) only sets how long each frame stays,
    // and frames counts from 1 where GetFrame counts from 0, so frames{1,2} shows 0 at once, 1
    // after 500 ms and 0 again after 1000 ms.
    s->Play("DoAnim");
    ASSERT_TRUE(s->GetThread());
    EXPECT_EQ(&clock, s->GetThread()->GetClock());
    EXPECT_EQ(0, s->GetFrame());
    Tick(499);
    EXPECT_EQ(0, s->GetFrame());
    Tick(1);
    EXPECT_EQ(1, s->GetFrame());
    Tick(500);
    EXPECT_EQ(0, s->GetFrame());
    Tick(500);
    EXPECT_EQ(1, s->GetFrame());
    // The thread follows the sprite's clock: the 5000 ms that pass while it is paused do not
    // count, and after Resume frame 1 still needs its full 500 ms.
    clock.Pause();
    Tick(5000);
    EXPECT_EQ(1, s->GetFrame());
    clock.Resume();
    Tick(499);
    EXPECT_EQ(1, s->GetFrame());
    Tick(1);
    EXPECT_EQ(0, s->GetFrame());
    EXPECT_TRUE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, SetCurrentFrameAsATable) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    TAnimatedTexturePtr anim = s->GetAnimation();
    s->Play("DoAnim");
    struct Case {
        int32_t n;
        int32_t spriteFrame, animationFrame;
    };
    // From frame 2 shown on both.
    const Case cases[] = {{2, 2, 2}, {-2, 2, 2}, {-1, -1, -1}, {7, 7, -1}, {4, 4, -1}, {3, 3, 3}};
    // The cases run in order on one sprite. -2 leaves the 2 of the case before, and -1 shows no
    // frame. 7 and 4 lie past the last frame, 3: the sprite keeps the number, while the texture
    // stays at -1.
    for (const Case& c : cases) {
        s->GetScriptState()->DoLuaString(("SetCurrentFrame(" + std::to_string(c.n) + ")").c_str());
        EXPECT_EQ(c.spriteFrame, s->GetFrame()) << c.n;
        EXPECT_EQ(c.animationFrame, anim->GetFrame()) << c.n;
    }
}

TEST_F(AnimatedSpriteTest, IsPlayingLooksAtTheSpriteAloneOrAtEveryDescendant) {
    AddAnim("anims/wait.xml", "function DoAnim() pause(100) end");
    AddAnim("anims/quick.xml", "function DoAnim() end");
    TAnimatedSprite* parent = Sprite("anims/quick");
    TAnimatedSprite* middle = Sprite("");
    TAnimatedSprite* leaf = Sprite("anims/wait");
    parent->AddChild(sprites[1]);
    middle->AddChild(sprites[2]);
    parent->Play("DoAnim");
    leaf->Play("DoAnim");
    // The argument is the number of levels to look down: 0 is the parent, whose function has
    // already ended, 1 reaches the middle sprite, which plays nothing, and 2 reaches the leaf,
    // still in its pause(100). The script's isPlaying() without an argument finds the leaf too.
    EXPECT_FALSE(parent->IsPlaying(0));
    EXPECT_FALSE(parent->IsPlaying(1));
    EXPECT_TRUE(parent->IsPlaying(2));
    EXPECT_EQ(0, Eval(parent, "IsPlaying(0) and 1 or 0"));
    EXPECT_EQ(1, Eval(parent, "isPlaying() and 1 or 0"));
    Tick(100);  // the leaf's coroutine ends
    EXPECT_EQ(0, Eval(parent, "isPlaying() and 1 or 0"));
}

TEST_F(AnimatedSpriteTest, PauseStopsAndResumesTheThreadDownTheTree) {
    AddAnim("anims/count.xml", "function DoAnim() n = 0; while true do n = n + 1; pause(10) end end");
    TAnimatedSprite* parent = Sprite("anims/count");
    TAnimatedSprite* child = Sprite("anims/count");
    parent->AddChild(sprites[1]);
    parent->Play("DoAnim");
    child->Play("DoAnim");
    Tick(10);
    // n is 1 when Play returns, and the first 10 ms bring it to 2.
    EXPECT_EQ(2, Eval(parent, "n"));
    EXPECT_EQ(2, Eval(child, "n"));
    // stop(0) holds only the parent's own thread, so the child counts on to 3; halt() below stops
    // the child as well.
    parent->GetScriptState()->DoLuaString("stop(0)");
    Tick(10);
    EXPECT_EQ(2, Eval(parent, "n"));
    EXPECT_EQ(3, Eval(child, "n"));
    parent->GetScriptState()->DoLuaString("halt()");
    Tick(10);
    EXPECT_EQ(3, Eval(child, "n"));
    EXPECT_TRUE(child->IsPlaying(0));  // suspended, only its task stopped
    // -1 resumes the child along with the parent. Both waits ran out while the tasks were stopped,
    // so a single millisecond is enough for the next step.
    parent->Pause(false, -1);
    Tick(1);
    EXPECT_EQ(3, Eval(parent, "n"));
    EXPECT_EQ(4, Eval(child, "n"));
}

TEST_F(AnimatedSpriteTest, FadeoutLowersTheAlphaInEqualStepsOnePerFrame) {
    AddAnim("anims/fade.xml",
            "function DoAnim() delay(20); fadeout(10); frames{1,2,3,4,1,2,3,4,1,2}; "
            "frames{3} end");
    TAnimatedSprite* s = Sprite("anims/fade");
    s->Play("DoAnim");
    // The first frame, and with it the first step of the fade, already comes inside Play. The
    // samples therefore start at 0.9, and nine ticks of 20 ms bring the tenth to 0.
    std::vector<float> alphas = {s->GetParams().alpha};
    for (int i = 0; i < 9; ++i) {
        Tick(20);
        alphas.push_back(s->GetParams().alpha);
    }
    ASSERT_EQ(10u, alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(0.9 - 0.1 * static_cast<double>(i), alphas[i], 1e-5) << i;
    // The tenth step reached 0 and the fade is over: the next frame keeps it.
    EXPECT_NEAR(0.0, Eval(s, "alpha"), 1e-6);
    EXPECT_EQ(0, Eval(s, "alphacount"));
    EXPECT_EQ(0, Eval(s, "alphadelta"));
    Tick(20);
    EXPECT_NEAR(0.0, s->GetParams().alpha, 1e-6);
    EXPECT_EQ(2, s->GetFrame());
    EXPECT_EQ(1, Eval(s, "count"));
}

TEST_F(AnimatedSpriteTest, RunPlaysAnotherAnimationsFunction) {
    AddAnim("anims/other.xml",
            "function DoAnim() SetCurrentFrame(3) end function Alt() SetCurrentFrame(1) end");
    AddAnim("anims/main.xml",
            "function DoAnim() run{'anims/other'} end function Second() run{'anims/other', "
            "anim = 'Alt'} end function Missing() run{'anims/none'}; SetCurrentFrame(2) end");
    struct Case {
        const char* function;
        int32_t frame;
    };
    // run without anim plays the other animation's DoAnim (frame 3), and anim = 'Alt' picks Alt
    // (frame 1). An animation that does not exist is passed over, so Missing goes on to its own
    // SetCurrentFrame(2).
    for (const Case& c : {Case{"DoAnim", 3}, Case{"Second", 1}, Case{"Missing", 2}}) {
        TAnimatedSprite* s = Sprite("anims/main");
        s->Play(c.function);
        EXPECT_EQ(c.frame, s->GetFrame()) << c.function;
    }
    // "rror" matches both "Error" and "error".
    EXPECT_EQ(std::string::npos, Log().find("rror"));
}

TEST_F(AnimatedSpriteTest, RandomStaysInItsRange) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    s->Play("DoAnim");
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The upper bound is left out: random(1, 7) gives 1 to 6.
        double v = Eval(s, "random(1, 7)");
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(static_cast<int>(v));
    }
    // With even draws, the chance that 200 of them miss one of the six values is about 1 in 10^15.
    EXPECT_EQ(6u, seen.size());
    EXPECT_EQ(5, Eval(s, "Random(5, 5)"));
    EXPECT_EQ(9, Eval(s, "Random(9, 2)"));  // hi below lo: lo
    // Unsigned results: -3 + 0 wraps.
    EXPECT_EQ(4294967293.0, Eval(s, "Random(-3, -2)"));
}

TEST_F(AnimatedSpriteTest, PlayWhilePlayingRestartsTheFunction) {
    AddAnim("anims/steps.xml", "function DoAnim() SetCurrentFrame(1); pause(100); SetCurrentFrame(2) end");
    TAnimatedSprite* s = Sprite("anims/steps");
    s->Play("DoAnim");
    TScript* first = s->GetThread();
    Tick(60);
    // Back to frame 0, so that the frame 1 seen below can only come from the function starting
    // again.
    s->SetCurrentFrame(0);
    // At 60 ms the function starts over. Its new wait ends at 160, while that of the first thread
    // would have ended at 100.
    s->Play("DoAnim");
    // The first thread is retired but not yet deleted, so the new one cannot have been given the
    // same address.
    EXPECT_NE(first, s->GetThread());
    EXPECT_EQ(1, s->GetFrame());
    EXPECT_EQ(1u, s->GetRetiredCount());
    Tick(60);  // the first thread is out of the list: nothing at 100
    EXPECT_EQ(1, s->GetFrame());
    Tick(40);
    EXPECT_EQ(2, s->GetFrame());
    EXPECT_EQ(2u, host.tasks.GetCount());  // script state and the new thread
}

TEST_F(AnimatedSpriteTest, AStoppedThreadHandsItsGlobalsBackToTheScriptState) {
    AddAnim("anims/env.xml",
            "function DoAnim() local t = {marker = 5}; setmetatable(t, {__index = _G}); "
            "t._G = t; setfenv(0, t); pause(100) end");
    TAnimatedSprite* s = Sprite("anims/env");
    s->Play("DoAnim");
    // The thread has switched its own globals to t with setfenv(0, t), but Eval runs in the script
    // state, which does not see marker yet.
    EXPECT_EQ(0, Eval(s, "marker or 0"));
    s->Play("DoAnim");  // the restart stops the first thread
    // Stopping the first thread made its table t the globals of the script state, so marker can
    // now be read there.
    EXPECT_EQ(5, Eval(s, "marker"));
    EXPECT_EQ(1, Eval(s, "_tempGlobalEnv == nil and 1 or 0"));
    EXPECT_EQ(std::string::npos, Log().find("rror"));
}

TEST_F(AnimatedSpriteTest, DieFromInsideTheCoroutineRetiresWithoutDeletingWhatRuns) {
    AddAnim("anims/die.xml",
            "function DoAnim() SetCurrentFrame(1); die(); SetCurrentFrame(2); pause(10); "
            "SetCurrentFrame(3) end");
    TAnimatedSprite* s = Sprite("anims/die");
    s->Play("DoAnim");
    // die() does not end the coroutine that calls it: it runs on to its next wait and so still
    // sets frame 2. Frame 3 is never reached, because the thread is out of the task list and
    // nothing resumes it after pause(10).
    EXPECT_EQ(2, s->GetFrame());
    EXPECT_EQ(nullptr, s->GetScriptState());
    EXPECT_EQ(nullptr, s->GetThread());
    EXPECT_EQ(0u, host.tasks.GetCount());
    // The two retired objects are the script state and its thread.
    EXPECT_EQ(2u, s->GetRetiredCount());
    Tick(100);
    EXPECT_EQ(2, s->GetFrame());
    // The next play deletes them and starts afresh.
    s->Play("DoAnim");
    // Again two, not four: the earlier pair was deleted, and the new run died in the same way.
    EXPECT_EQ(2u, s->GetRetiredCount());
    EXPECT_EQ(2, s->GetFrame());
}

TEST_F(AnimatedSpriteTest, ASecondStopFromInsideKeepsTheRunningThread) {
    AddAnim("anims/twice.xml",
            "function DoAnim() die(); die(); SetCurrentFrame(2); Pause(false, 0); "
            "SetCurrentFrame(3) end");
    TAnimatedSprite* s = Sprite("anims/twice");
    // The second die() comes while the thread retired by the first is still running. If it deleted
    // retired objects, the rest of the script would run on freed memory; reaching frame 3 shows
    // that it does not.
    s->Play("DoAnim");
    EXPECT_EQ(3, s->GetFrame());
    EXPECT_EQ(2u, s->GetRetiredCount());
    EXPECT_EQ(std::string::npos, Log().find("rror"));
}

TEST_F(AnimatedSpriteTest, AMissingFunctionIsLoggedAndTheThreadStaysUnscheduled) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    s->Play("NoSuchFunction");
    EXPECT_NE(std::string::npos, Log().find("lua_resume error: "));
    // The thread object outlives the failed start, but since it is not scheduled, IsPlaying(0) is
    // false.
    ASSERT_TRUE(s->GetThread());
    EXPECT_FALSE(s->GetThread()->IsScheduled());
    EXPECT_FALSE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, WaitingOutsideACoroutineReturnsAtOnce) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    // An empty function name still gives the sprite a script state in which code can be run
    // directly.
    s->Play("");
    // pcall gives true, and so the 7, only if pause raised no error; a yield outside a coroutine
    // would raise one.
    EXPECT_EQ(7, Eval(s, "pcall(pause, 5) and 7"));
    s->GetScriptState()->DoLuaString("showFrame(); after = 1");
    EXPECT_EQ(1, script_test::GlobalNumber(s->GetScriptState()->GetState(), "after"));
    EXPECT_EQ(std::string::npos, Log().find("rror"));
}

TEST_F(AnimatedSpriteTest, NothingPlaysWithoutAnAnimationOrATaskList) {
    TAnimatedSprite* bare = Sprite("");
    bare->Play("DoAnim");
    EXPECT_EQ(nullptr, bare->GetScriptState());
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    // A plain TSpriteHost supplies no task list. It is a local, so the fixture's host has to be
    // put back before the test ends.
    TSpriteHost none;
    SetSpriteHost(&none);
    s->Play("DoAnim");
    SetSpriteHost(&host);
    EXPECT_EQ(nullptr, s->GetScriptState());
    // Load and GetScript through the script functions.
    s->Play("");
    EXPECT_EQ(0, Eval(s, "Load('anims/none', '', '') and 1 or 0"));
    // A failed Load takes away the animation the sprite had before.
    EXPECT_FALSE(s->GetAnimation());
    EXPECT_EQ(1, Eval(s, "Load('anims/still', '', '') and 1 or 0"));
    // string.find gives a position, which is true in Lua, or nil; 0 therefore means that the text
    // was found.
    EXPECT_EQ(0, Eval(s, "string.find(GetScript(), 'DoAnim') and 0 or 1"));
}

TEST_F(AnimatedSpriteTest, ASpriteRemovedByItsOwnScriptGoesSafely) {
    AddAnim("anims/leave.xml",
            "function DoAnim() SetLayer(4); SetAlpha(0.5); RemoveSprite(); SetCurrentFrame(3) end");
    TAnimatedSprite* parent = Sprite("");
    TAnimatedSpritePtr child = TAnimatedSprite::Create(0);
    child->SetImage(TAnimatedTexture::Get("anims/leave"));
    parent->AddChild(child);
    TAnimatedSprite* raw = child.get();
    // From here on the parent holds the only reference, so RemoveSprite destroys the sprite in the
    // middle of its own script. raw must not be used once Play has returned.
    child.reset();
    raw->Play("DoAnim");  // the parent held the last reference
    EXPECT_TRUE(parent->GetChildren().empty());
    // SetCurrentFrame(3) has no sprite left to act on and ends the coroutine with an error.
    EXPECT_NE(std::string::npos, Log().find("lua_resume error: "));
    // The script state and the thread were still running when their sprite went, so they are kept
    // as orphans instead of being deleted with it.
    EXPECT_EQ(2u, TAnimatedSprite::GetOrphanCount());
    // The next stop of any animated sprite deletes them.
    AddAnim("anims/still.xml", "function DoAnim() end");
    Sprite("anims/still")->Play("DoAnim");
    EXPECT_EQ(0u, TAnimatedSprite::GetOrphanCount());
}

TEST_F(AnimatedSpriteTest, BoundsFollowTheRegistrationOfTheSpritesFrame) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* s = Sprite("anims/still");
    s->GetParams() = TDrawParams(TVec2(100, 50), 1.0f, 1.0f, 0);
    struct Case {
        int32_t frame;
        uint32_t flags;
        TRect expected;
    };
    // 8 x 8 frames, registration (2, 3).
    const Case cases[] = {
        {0, 0, TRect(98, 47, 106, 55)},
        {1, TDrawParams::kMirrorHorizontal, TRect(94, 47, 102, 55)},
        {1, TDrawParams::kMirrorVertical, TRect(98, 45, 106, 53)},
        {9, 0, TRect(100, 50, 108, 58)},   // not a frame: the frame shown last, at (0, 0)
        {-1, 0, TRect(100, 50, 100, 50)},  // no frame: size 0 at registration (0, 0)
    };
    // The position is (100, 50), so the unmirrored frame starts at (100 - 2, 50 - 3) = (98, 47).
    // Mirroring measures the registration from the other edge: 8 - 2 = 6 puts the left side at 94,
    // and 8 - 3 = 5 puts the top at 45.
    for (const Case& c : cases) {
        s->SetCurrentFrame(c.frame);
        s->GetParams().flags = c.flags;
        TRect out;
        EXPECT_EQ(c.expected, s->GetBounds(out, TDrawParams(TVec2(0, 0), 1, 1, 0), 0)) << c.frame;
        EXPECT_EQ(c.flags, s->GetParams().flags);
    }
}

TEST_F(AnimatedSpriteTest, TwoSpritesOnOneTextureDrawTheirOwnFrames) {
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* a = Sprite("anims/still");
    TAnimatedSprite* b = Sprite("anims/still");
    // Both sprites share one texture object, so each has to bring its own frame when it draws.
    ASSERT_EQ(a->GetAnimation(), b->GetAnimation());
    a->SetCurrentFrame(1);
    b->SetCurrentFrame(3);
    RendererLog().in2d = true;
    TDrawParams screen(TVec2(0, 0), 1, 1, 0);
    a->Draw(screen, 0);
    b->Draw(screen, 0);
    b->SetCurrentFrame(-1);
    b->Draw(screen, 0);
    // Three draws but two quads: with frame -1 nothing is drawn.
    ASSERT_EQ(2u, RendererLog().quads.size());
    const float sw = static_cast<float>(a->GetAnimation()->GetData()->mSurfaceWidth);
    // Frame 1 starts at x 8 and frame 3 at x 24 of the sheet; dividing by the surface width gives
    // the texture coordinate.
    EXPECT_FLOAT_EQ(8 / sw, RendererLog().quads[0].v[0].u);
    EXPECT_FLOAT_EQ(24 / sw, RendererLog().quads[1].v[0].u);
    EXPECT_STREQ("TAnimatedSprite", a->GetClassName());
    EXPECT_TRUE(a->IsKindOf(TSprite::ClassId()));
}

// What the tree draws changes: the watchers of the changed sprite and of its
// ancestors hear it once per change; a value set again tells no one.
TEST_F(AnimatedSpriteTest, ChangesReachTheWatchersUpTheTree) {
    struct Counter : TSpriteWatcher {
        void OnSpriteChanged() override { ++heard; }
        int heard = 0;
    } rootWatcher, childWatcher;
    AddAnim("anims/still.xml", "function DoAnim() end");
    TAnimatedSprite* root = Sprite("");
    TAnimatedSprite* child = Sprite("anims/still");
    TAnimatedSprite* other = Sprite("anims/still");
    root->SetWatcher(&rootWatcher);
    child->SetWatcher(&childWatcher);
    // The order matters, as each case starts from what the one before left. The root hears the
    // child only between "child added" and "child removes itself"; the removal changes the
    // parent's children, so the root hears it and the child does not.
    const struct {
        const char* what;
        std::function<void()> change;
        int root, child;  // what each watcher hears
    } cases[] = {
        {"child added", [&] { root->AddChild(sprites[1]); }, 1, 0},
        {"frame", [&] { child->SetCurrentFrame(2); }, 1, 1},
        {"same frame", [&] { child->SetCurrentFrame(2); }, 0, 0},
        {"opacity", [&] { child->SetAlpha(0.5f); }, 1, 1},
        {"same opacity", [&] { child->SetAlpha(0.5f); }, 0, 0},
        {"layer", [&] { child->SetLayer(3); }, 1, 1},
        {"hidden", [&] { child->SetVisible(false); }, 1, 1},
        {"hidden again", [&] { child->SetVisible(false); }, 0, 0},
        {"image taken away", [&] { child->SetImage(nullptr); }, 1, 1},
        {"another sprite's frame", [&] { other->SetCurrentFrame(1); }, 0, 0},
        {"child removes itself", [&] { child->RemoveSprite(); }, 1, 0},
        {"frame of a removed child", [&] { child->SetCurrentFrame(3); }, 0, 1},
    };
    for (const auto& c : cases) {
        // Only the difference is compared, because the counters run on through all the cases.
        const int root0 = rootWatcher.heard, child0 = childWatcher.heard;
        c.change();
        EXPECT_EQ(c.root, rootWatcher.heard - root0) << c.what;
        EXPECT_EQ(c.child, childWatcher.heard - child0) << c.what;
    }
    // The watchers are locals of this test, while the sprites live until the fixture's destructor;
    // left attached, they would be dangling pointers by then.
    root->SetWatcher(nullptr);
    child->SetWatcher(nullptr);
}

}  // namespace
