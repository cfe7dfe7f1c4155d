// The built-in layout script: its globals and functions, building window
// trees from tables, waiting for messages, modal dialogs, the splash screen
// and pauses, run in the window script's coroutine.
#include <string>
#include <vector>

#include "framework/script/TLuaObjectWrapper.h"
#include "framework/windows/TModalWindow.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

namespace {

class ScreenInitTest : public WindowScriptTest {
protected:
    void Deliver(int32_t kind, const std::string& name) {
        manager->QueueScriptMessage(new TMessage(kind, name.c_str(), nullptr), nullptr);
    }
    std::string TopName() const { return manager->GetTopModal()->GetName().CStr(); }
};

TEST_F(ScreenInitTest, EveryGlobalHasItsInitialValue) {
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"LUA_PATH", "?;../?;../../?"},
        {"kHAlignLeft", "0"}, {"kHAlignCenter", "1"}, {"kHAlignRight", "2"},
        {"kVAlignTop", "0"}, {"kVAlignCenter", "4"}, {"kVAlignBottom", "8"},
        {"kPush", "0"}, {"kToggle", "1"}, {"kRadio", "2"},
        {"kAllLayers", "-1"}, {"kCenter", "80000"}, {"kMax", "160000"}, {"kDefault", "128"},
        {"kPushButtonAlignment", "5"}, {"kRadioButtonAlignment", "4"},
        {"kToggleButtonAlignment", "5"},
        {"kCloseWindow", "1"}, {"kDefaultAction", "2"}, {"kButtonPress", "3"},
        {"kPressAnyKey", "4"}, {"kQuitNow", "5"}, {"kModalClosed", "6"},
        {"gReturnValue", "nil"},
        {"kCheatMode", "cheatmode"}, {"kComputerId", "computerid"}, {"kInstallKey", "installkey"},
        {"kGameName", "gamename"}, {"kGameVersion", "version"},
        {"kEncryptionKey", "encryptionkey"}, {"kHiscoreLocalOnly", "hiscorelocal"},
        {"kHiscoreAnonymous", "hiscoreanon"},
        {"gCurID", "100"}, {"gBeginGroup", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, Eval(c.expression)) << c.expression;
    for (const char* table : {"idtable", "gParent", "gCurrentDefaultStyle", "gClosedWindows",
                              "gCommandQueue", "gMessageQueue", "gDialogTable"}) {
        EXPECT_EQ("table", Eval(std::string("type(") + table + ")")) << table;
        EXPECT_EQ("nil", Eval(std::string("next(") + table + ")")) << table;
    }
}

TEST_F(ScreenInitTest, EveryFunctionIsDefined) {
    const char* names[] = {
        "Color", "FColor", "Push", "Pop", "DoWindow", "DoDialogCommand", "MakeDialog", "Creating",
        "SetBeginGroup", "BeginGroup", "GetTag", "SetDefaultStyle", "SetStyle", "AppendStyle",
        "SetFocus", "SetDefault", "DistributeX", "DistributeY", "WaitForCloseMessage", "DoModal",
        "DoMainWindow", "ModalReturn", "DisplaySplash", "FlushMessages", "WaitForMessage", "Yield",
        "ReadFile", "CloseWindow", "CustomCreator", "GetString", "SetBitmap", "PopModal",
        "SwapToModal", "DisplayDialog", "SelectLayer", "Group", "FitToChildren", "Pause"};
    EXPECT_EQ(38u, sizeof(names) / sizeof(names[0]));
    for (const char* name : names) {
        EXPECT_EQ("function", Eval(std::string("type(") + name + ")")) << name;
    }
}

TEST_F(ScreenInitTest, ColoursAndDistributions) {
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"table.concat(Color(255, 0, 0), ' ')", "1 0 0 1"},
        {"table.concat(Color(255, 0, 0, 0), ' ')", "1 0 0 0"},
        {"table.concat(Color(0, 51, 255, false), ' ')", "0 0.2 1 1"},
        {"table.concat(FColor(0.5, 0.25, 0), ' ')", "0.5 0.25 0 1"},
        {"table.concat(FColor(0.5, 0.25, 0, 0), ' ')", "0.5 0.25 0 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, Eval(c.expression)) << c.expression;
    Run("MakeDialog({ Window({name = 'w', w = 400, h = 90}) })");
    EXPECT_EQ("100 200 300", Eval("table.concat(DistributeX(3), ' ')"));
    EXPECT_EQ("30 60", Eval("table.concat(DistributeY(2), ' ')"));
    EXPECT_EQ("0", Eval("table.getn(DistributeX(0))"));
}

TEST_F(ScreenInitTest, PushAndPopKeepParentsNewestFirst) {
    Run("Push('a') Push('b') Push('c') Pop()");
    EXPECT_EQ("b a", Eval("table.concat(gParent, ' ')"));
}

TEST_F(ScreenInitTest, GetTagLooksInTheTableThenAlongTheDefaultStylesParents) {
    Run("gBase = {font = 'base', size = 10} "
        "gCurrentDefaultStyle = {colour = 'red', parent = gBase, hidden = false} "
        "gOwnParent = {font = 'own parent'} "
        "gTable = {size = 12, parent = gOwnParent, off = false}");
    struct Case {
        const char* call;
        const char* value;
    } cases[] = {
        {"GetTag(gTable, 'size')", "12"},
        {"GetTag(gTable, 'colour')", "red"},
        {"GetTag(gTable, 'font')", "base"},  // never the table's own parent
        {"GetTag(gTable, 'off')", "nil"},    // false counts as unset
        {"GetTag(gTable, 'missing')", "nil"},
        {"GetTag(gTable, 'font', true)", "own parent"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, Eval(c.call)) << c.call;
}

TEST_F(ScreenInitTest, MakeDialogRestoresTheDefaultStyleAfterTheChildrenThenPostCreates) {
    Run("gOuter = {tag = 'outer'} gInner = {tag = 'inner'} gCurrentDefaultStyle = gOuter "
        "function Creating(name, t) t.seen = gCurrentDefaultStyle.tag .. ',' .. tostring(gCurrentDefaultStyle.parent and gCurrentDefaultStyle.parent.tag) end "
        "gA = {name = 'a'} gB = {name = 'b'} gC = {name = 'c'} gD = {name = 'd'} "
        "MakeDialog({ Window({name = 'box', fit = true,"
        "   Window({name = 'child', x = 10, y = 10, w = 50, h = 60}),"
        "   AppendStyle(gInner), Group({ function() Window(gA)() end }), function() Window(gB)() end }),"
        " function() Window(gC)() end })");
    EXPECT_EQ("inner,outer", Eval("gA.seen"));
    EXPECT_EQ("inner,outer", Eval("gB.seen"));
    EXPECT_EQ("outer,nil", Eval("gC.seen"));  // the style ended with its table
    EXPECT_EQ("outer", Eval("gCurrentDefaultStyle.tag"));
    // PostCreate ran after the children: "fit" grew the box around them.
    TWindow* box = screen->FindChild("box", 1);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(60, box->GetWidth());
    EXPECT_EQ(70, box->GetHeight());
    // The outermost table, the last to finish, has no type.
    EXPECT_EQ("nil", Eval("typename"));
}

TEST_F(ScreenInitTest, BeginGroupMarksOnlyTheNextWindow) {
    Run("gFirst = {} gSecond = {} gThird = {} "
        "MakeDialog({ Window(gFirst), BeginGroup(), Window(gSecond), Window(gThird), SetDefault(1) })");
    EXPECT_EQ("0 1 0", Eval("gFirst.beginGroup .. ' ' .. gSecond.beginGroup .. ' ' .. gThird.beginGroup"));
    EXPECT_EQ("0", Eval("gBeginGroup"));
}

TEST_F(ScreenInitTest, WaitForMessageTakesTheNewestQueuedMessageWithoutRunningCommands) {
    Run("table.insert(gMessageQueue, CreateNamedMessage(kButtonPress, 'old')) "
        "table.insert(gMessageQueue, CreateNamedMessage(kButtonPress, 'new')) "
        "table.insert(gCommandQueue, function() gRan = (gRan or 0) + 1 return 'first' end)");
    StartMain("gA = WaitForMessage().name gB = WaitForMessage().name gMessageName = message.name "
              "gC = WaitForMessage(nil, true) gD = WaitForMessage()");
    EXPECT_EQ("new", Eval("gA"));
    EXPECT_EQ("old", Eval("gB"));
    EXPECT_EQ("old", Eval("gMessageName"));
    EXPECT_EQ("nil", Eval("gRan"));
    // The queue is empty; the skip-queue call waits, then runs the one queued
    // command and keeps its result.
    Turn(0);
    EXPECT_EQ("1", Eval("gRan"));
    EXPECT_EQ("first", Eval("gYieldResult"));
    EXPECT_EQ("nil", Eval("gC"));
}

TEST_F(ScreenInitTest, WaitForMessageWithTheSkipFlagIgnoresTheQueue) {
    Run("table.insert(gMessageQueue, CreateNamedMessage(kButtonPress, 'queued'))");
    StartMain("local m repeat m = WaitForMessage(nil, true) until m gGot = m.name WaitForMessage(nil, true)");
    Turns(2);
    EXPECT_EQ("nil", Eval("gGot"));
    Deliver(kButtonPress, "fresh");
    EXPECT_EQ("fresh", Eval("gGot"));
    EXPECT_EQ("1", Eval("table.getn(gMessageQueue)"));
}

TEST_F(ScreenInitTest, WaitForMessageRunsAtMostOneQueuedCommandPerCall) {
    Run("gOrder = {} "
        "table.insert(gCommandQueue, function() table.insert(gOrder, 'older') end) "
        "table.insert(gCommandQueue, function() table.insert(gOrder, 'newer') return 'n', 'x' end)");
    StartMain("WaitForMessage() gAfterOne = table.concat(gOrder, ' ') WaitForMessage() WaitForMessage()");
    Turn(0);
    EXPECT_EQ("newer", Eval("gAfterOne"));
    EXPECT_EQ("n", Eval("gYieldResult"));
    Turn(0);
    EXPECT_EQ("newer older", Eval("table.concat(gOrder, ' ')"));
    EXPECT_EQ("nil", Eval("gYieldResult"));
}

TEST_F(ScreenInitTest, FlushMessagesDropsCommandsUnrun) {
    Run("table.insert(gMessageQueue, CreateNamedMessage(kButtonPress, 'queued')) "
        "table.insert(gCommandQueue, function() gQueuedRan = true end) "
        "gCommand = function() gDeliveredRan = true end");
    StartMain("FlushMessages() gFlushed = true WaitForMessage()");
    EXPECT_EQ("nil", Eval("gFlushed"));
    lua_pushstring(L, "gCommand");
    lua_gettable(L, LUA_GLOBALSINDEX);
    TLuaFunction command(L);
    manager->QueueScriptMessage(new TMessage(kButtonPress, "dropped", nullptr), &command);
    EXPECT_EQ("nil", Eval("gFlushed"));
    Turn(1);  // the 1 ms timer ends the flush
    EXPECT_EQ("true", Eval("gFlushed"));
    EXPECT_EQ("nil", Eval("gDeliveredRan"));
    EXPECT_EQ("nil", Eval("gQueuedRan"));
    EXPECT_EQ("0 0", Eval("table.getn(gMessageQueue) .. ' ' .. table.getn(gCommandQueue)"));
}

TEST_F(ScreenInitTest, PauseBreaksOnAKeyOnlyWithTheFlagAndRequeuesWhatArrives) {
    StartMain("Pause(100, true) gFirstEnd = GetTimer() Pause(100) gSecondEnd = GetTimer() WaitForMessage(nil, true)");
    Turn(30);
    Deliver(kButtonPress, "kept");
    Deliver(kPressAnyKey, "raw:a");
    EXPECT_EQ("1030", Eval("gFirstEnd"));
    EXPECT_EQ("nil", Eval("gSecondEnd"));
    Deliver(kPressAnyKey, "raw:b");  // no flag: the key stays queued
    Turn(50);
    EXPECT_EQ("nil", Eval("gSecondEnd"));
    Turn(50);
    EXPECT_EQ("1130", Eval("gSecondEnd"));
    EXPECT_EQ("kept raw:b", Eval("gMessageQueue[1].name .. ' ' .. gMessageQueue[2].name"));
}

TEST_F(ScreenInitTest, DoModalReturnsTheCloseWindowValueThenNil) {
    AddFile("assets/dialog.lua", "MakeDialog({ Window({name = 'content', w = 40, h = 30}) })");
    StartMain("gFirst = DoModal('dialog.lua') gSecond = DoModal('dialog.lua') gDone = true WaitForMessage()");
    EXPECT_EQ("dialog.lua", TopName());
    EXPECT_NE(nullptr, manager->GetTopModal()->FindChild("content", 1));
    script->DoLuaString("CloseWindow('accepted')");
    Turns(3);
    EXPECT_EQ("accepted", Eval("gFirst"));
    EXPECT_EQ("dialog.lua", TopName());  // the second dialog
    script->DoLuaString("CloseWindow()");
    Turns(3);
    EXPECT_EQ("true", Eval("gDone"));
    EXPECT_EQ("nil", Eval("gSecond"));
    EXPECT_EQ(screen, manager->GetTopModal());
}

TEST_F(ScreenInitTest, NestedWaitRecordsTheParentsCloseAndTheParentEndsOnItsNextPass) {
    StartMain("gOuterId = PushModal('outer') "
              "gInner = function() gInnerId = PushModal('inner') WaitForCloseMessage(gInnerId) gInnerDone = true end "
              "WaitForCloseMessage(gOuterId) gOuterDone = true WaitForMessage()");
    script->DoLuaString("gInner()");
    const std::string outerId = Eval("gOuterId");
    const std::string innerId = Eval("gInnerId");
    Deliver(kModalClosed, outerId);
    EXPECT_EQ("true", Eval("gClosedWindows[gOuterId]"));
    EXPECT_EQ("nil", Eval("gOuterDone"));
    Deliver(kModalClosed, innerId);
    EXPECT_EQ("true", Eval("gInnerDone"));
    EXPECT_EQ("true", Eval("gOuterDone"));
    EXPECT_EQ("nil", Eval("gClosedWindows[gOuterId]"));
}

TEST_F(ScreenInitTest, TheWaitHandsEveryOtherMessageToItsListenerUntilTheClose) {
    StartMain("gSeen = '' gId = PushModal('dialog') "
              "WaitForCloseMessage(gId, function(m) gSeen = gSeen .. m.name .. ';' end) "
              "gDone = true WaitForMessage()");
    Deliver(kPressAnyKey, "first");
    Deliver(kModalClosed, "other");  // another window's close is recorded, not heard
    Deliver(kPressAnyKey, "second");
    EXPECT_EQ("first;second;", Eval("gSeen"));
    EXPECT_EQ("true", Eval("gClosedWindows.other"));
    EXPECT_EQ("nil", Eval("gDone"));
    Deliver(kModalClosed, Eval("gId"));
    EXPECT_EQ("true", Eval("gDone"));
    Deliver(kPressAnyKey, "after");
    EXPECT_EQ("first;second;", Eval("gSeen"));
}

TEST_F(ScreenInitTest, DisplayDialogNeedsAFileAndDoesNotFit) {
    AddFile("assets/ask.lua", "gSeenTable = gDialogTable.question "
                              "MakeDialog({ Window({name = 'content', w = 40, h = 30}) })");
    StartMain("function DebugOut(text) gDebug = text end "
              "gEmpty = DisplayDialog({}) "
              "gAnswer = DisplayDialog({'ask.lua', question = 'why'}) WaitForMessage()");
    EXPECT_EQ("DisplayDialog called with empty script; aborting", Eval("gDebug"));
    EXPECT_EQ("why", Eval("gSeenTable"));
    EXPECT_EQ("ask.lua", TopName());
    EXPECT_EQ(480, manager->GetTopModal()->GetWidth());
    script->DoLuaString("CloseWindow(42)");
    Turns(3);
    EXPECT_EQ("42", Eval("gAnswer"));
}

TEST_F(ScreenInitTest, DoMainWindowRunsUntilItsModalIsPopped) {
    AddFile("assets/menu.lua", "MakeDialog({ Window({name = 'menu', w = 40, h = 30}) })");
    StartMain("DoMainWindow('menu.lua') gMainDone = true WaitForMessage()");
    EXPECT_EQ("menu.lua", TopName());
    Deliver(kButtonPress, "play");
    EXPECT_EQ("nil", Eval("gMainDone"));
    EXPECT_EQ("3", Eval("gLastMessage.type"));
    manager->PopModal("menu.lua");
    Turns(3);
    EXPECT_EQ("true", Eval("gMainDone"));
}

TEST_F(ScreenInitTest, SwapToModalReplacesTheTopModalsContents) {
    AddFile("assets/page2.lua", "MakeDialog({ Window({name = 'second', w = 30, h = 20}) })");
    Eval("PushModal('pages')");
    Run("MakeDialog({ Window({name = 'first', w = 300, h = 200}) })");
    Run("SwapToModal('page2.lua')");
    TModalWindow* top = manager->GetTopModal();
    EXPECT_EQ(nullptr, top->FindChild("first", 1));
    EXPECT_NE(nullptr, top->FindChild("second", 1));
    EXPECT_EQ(30, top->GetWidth());
    EXPECT_EQ(20, top->GetHeight());
}

TEST_F(ScreenInitTest, DisplaySplashWithAnImageThatDoesNotLoadEndsAfterThePauses) {
    StartMain("DisplaySplash(nil, 'art/missing', 5000) gSplashEnd = GetTimer() WaitForMessage()");
    EXPECT_EQ("DisplaySplash", TopName());
    for (int i = 0; i < 12 && Eval("gSplashEnd") == "nil"; ++i) Turn(10);
    EXPECT_EQ("1100", Eval("gSplashEnd"));
    EXPECT_EQ(screen, manager->GetTopModal());
}

TEST_F(ScreenInitTest, DisplaySplashShowsALoadedImageUntilTheDurationOrAKey) {
    host.loadable.insert("art/logo");
    StartMain("DisplaySplash(nil, 'art/logo', 1000) gSplashEnd = GetTimer() "
              "SetDefaultStyle({disableAbort = true}) DisplaySplash(nil, 'art/logo', 300) gSecondEnd = GetTimer() "
              "WaitForMessage()");
    Turns(2);
    TModalWindow* top = manager->GetTopModal();
    EXPECT_EQ("DisplaySplash", TopName());
    EXPECT_NE(nullptr, top->FindChild("splashimage", 1));
    Turn(100);
    Turn(200);
    EXPECT_EQ("nil", Eval("gSplashEnd"));
    Deliver(kPressAnyKey, "mouse:up");
    EXPECT_EQ("true", Eval("gSplashEnd ~= nil"));
    // With disableAbort a key does not end it; the duration does.
    Turns(2);
    Deliver(kPressAnyKey, "mouse:up");
    EXPECT_EQ("nil", Eval("gSecondEnd"));
    for (int i = 0; i < 40 && Eval("gSecondEnd") == "nil"; ++i) Turn(10);
    EXPECT_EQ("true", Eval("gSecondEnd - gSplashEnd >= 300"));
    EXPECT_EQ(screen, manager->GetTopModal());
}

TEST_F(ScreenInitTest, DisplaySplashWithAMovieEndsWhenTheMovieEnds) {
    StartMain("SetDefaultStyle({translate = true}) DisplaySplash('intro.swf', 'art/logo') "
              "gSplashDone = true WaitForMessage()");
    EXPECT_EQ("true", Eval("inMovie"));
    Turn(1);
    Turn(1);
    EXPECT_EQ("nil", Eval("gSplashDone"));
    MovieDoubleLog().playing = false;
    Turn(1);
    Turn(1);
    EXPECT_EQ("true", Eval("gSplashDone"));
    EXPECT_EQ(0, MovieDoubleLog().alive);
    EXPECT_EQ("new intro.swf", MovieDoubleLog().calls.front());
    EXPECT_EQ("start 0 1 0", MovieDoubleLog().calls[1]);
    EXPECT_EQ(screen, manager->GetTopModal());
}

TEST_F(ScreenInitTest, DisplaySplashWithoutAnImagePopsAtOnce) {
    StartMain("DisplaySplash(nil, nil, 1000) gDone = true WaitForMessage()");
    EXPECT_EQ("true", Eval("gDone"));
    EXPECT_EQ(screen, manager->GetTopModal());
}

TEST_F(ScreenInitTest, YieldReturnsWhatTheResumptionPasses) {
    StartMain("gA, gB = Yield() WaitForMessage()");
    lua_pushstring(L, "x");
    lua_pushnumber(L, 2);
    ASSERT_EQ(0, script->Resume(2));
    EXPECT_EQ("x 2", Eval("gA .. ' ' .. gB"));
}

}  // namespace
