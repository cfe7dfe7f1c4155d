// The window script host: construction, window types and creation, the
// window stack, and the delivery of messages and commands to the coroutine.
#include <algorithm>
#include <string>

#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TText.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

namespace {

// A window whose parent refuses it (OnAttach answers false); counts the
// windows of its kind alive.
class RefusedWindow : public TWindow {
public:
    RefusedWindow() { ++Alive(); }
    ~RefusedWindow() override { --Alive(); }
    bool OnAttach() override { return false; }
    static TWindow* Create() { return new RefusedWindow(); }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
};

class TWindowScriptTest : public WindowScriptTest {
protected:
    // A wrapped script function made from text ("function() ... end").
    TLuaFunction* MakeFunction(const std::string& function) {
        Run("gTestFunction = " + function);
        lua_pushstring(L, "gTestFunction");
        lua_gettable(L, LUA_GLOBALSINDEX);
        return new TLuaFunction(L);
    }

    // The main script: a loop that records every message's "type:name" and
    // every command's first result in gSeen.
    void StartRecordingMain() {
        StartMain(
            "gSeen = {} "
            "while true do "
            "  local m = WaitForMessage() "
            "  if m then table.insert(gSeen, m.type .. ':' .. m.name) end "
            "end");
    }
};

TEST_F(TWindowScriptTest, ConstructionLeavesTheFieldsAndScriptStateReady) {
    EXPECT_EQ(TWindowScript::kWaitStarting, script->GetWaitState());
    EXPECT_FALSE(script->GetUseStringTable());
    EXPECT_EQ(nullptr, script->GetMovieWindow());
    // SetScript pushed the screen, the top modal.
    EXPECT_EQ(1u, script->GetWindowStackSize());
    EXPECT_EQ(screen, script->GetCurrentWindow());
    // The built-in types and the manager's are script functions; the layout
    // script ran after them.
    for (const char* type : {"Bitmap", "Button", "Text", "TextEdit", "Window", "XSellWindow"}) {
        EXPECT_EQ("function", Eval(std::string("type(") + type + ")")) << type;
    }
    EXPECT_EQ("80000", Eval("kCenter"));
    lua_pushstring(L, kMessageMetatableKey);
    lua_gettable(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
}

TEST_F(TWindowScriptTest, WindowTypeFunctionCallsCreatingStoresTheNameAndDefersCreation) {
    Run("function Creating(name, t) gCreating = name .. ':' .. tostring(t.x) end "
        "gClosure = Window({x = 7}) gTable = nil");
    EXPECT_EQ("Window:7", Eval("gCreating"));
    EXPECT_EQ("function", Eval("type(gClosure)"));
    EXPECT_TRUE(screen->GetChildren().empty());  // nothing made yet
    Run("gClosure()");
    ASSERT_EQ(1u, screen->GetChildren().size());
    EXPECT_EQ(7, screen->GetChildren().front()->GetLeft());
    // Registering a name again redefines the function and the factory.
    script->AddWindowType("Window", &TText::Create);
    Run("MakeDialog({ Window({name = 'again'}) })");
    EXPECT_NE(nullptr, TText::Cast(screen->FindChild("again", -1)));
}

TEST_F(TWindowScriptTest, LayoutTablesBuildNestedWindowsAndSetTheDialogSize) {
    Run("MakeDialog({ Window({name = 'panel', x = 10, y = 20, w = 200, h = 100,"
        "   Text({name = 'caption', w = 50, h = 10}),"
        "   Window({name = 'inner', w = 30, h = 40}) }),"
        " Window({name = 'sibling', w = 5, h = 6}) })");
    TWindow* panel = screen->FindChild("panel", 1);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(RectText(TRect(10, 20, 210, 120)), RectText(panel->GetRect()));
    EXPECT_NE(nullptr, TText::Cast(panel->FindChild("caption", 1)));
    EXPECT_NE(nullptr, panel->FindChild("inner", 1));
    EXPECT_NE(nullptr, screen->FindChild("sibling", 1));
    // The size of the last window created.
    EXPECT_EQ("5", Eval("gDialogWidth"));
    EXPECT_EQ("6", Eval("gDialogHeight"));
    // Every window popped again: the screen is current.
    EXPECT_EQ(screen, script->GetCurrentWindow());
}

TEST_F(TWindowScriptTest, UnknownTypeCreatesNothingAndKeepsFollowingSiblingsAtTheirLevel) {
    script->AddWindowType("Nothing", nullptr);
    Run("function Unknown(t) t.typename = 'Unknown' return function() DoWindow(t) end end "
        "MakeDialog({ Window({name = 'outer', w = 100, h = 100,"
        "   Unknown({ Window({name = 'orphan'}) }),"
        "   Nothing({}),"
        "   Window({name = 'second'}) }),"
        " Window({name = 'top'}) })");
    TWindow* outer = screen->FindChild("outer", 1);
    ASSERT_NE(nullptr, outer);
    // The unknown window's children are made in the current window.
    EXPECT_NE(nullptr, outer->FindChild("orphan", 1));
    EXPECT_NE(nullptr, outer->FindChild("second", 1));
    EXPECT_NE(nullptr, screen->FindChild("top", 1));
    EXPECT_EQ(nullptr, outer->FindChild("top", -1));
    EXPECT_TRUE(Traced("GenericCreate: no window type named \"Unknown\""));
}

TEST_F(TWindowScriptTest, WindowRefusedByItsParentIsDeletedAndLeavesTheStack) {
    script->AddWindowType("Refused", &RefusedWindow::Create);
    RefusedWindow::Alive() = 0;
    Run("MakeDialog({ Refused({ name = 'no', Window({name = 'child'}) }), Window({name = 'after'}) })");
    EXPECT_EQ(0, RefusedWindow::Alive());
    EXPECT_EQ(screen, script->GetCurrentWindow());
    EXPECT_NE(nullptr, screen->FindChild("child", 1));
    EXPECT_NE(nullptr, screen->FindChild("after", 1));
}

TEST_F(TWindowScriptTest, WindowStackNeverPopsItsLastEntry) {
    ProbeWindow* a = new ProbeWindow("a");
    script->PushWindow(a);
    EXPECT_EQ(a, script->GetCurrentWindow());
    script->PopWindow();
    script->PopWindow();
    EXPECT_EQ(1u, script->GetWindowStackSize());
    EXPECT_EQ(screen, script->GetCurrentWindow());
    script->ResetWindowStack(nullptr);
    EXPECT_EQ(1u, script->GetWindowStackSize());
    EXPECT_EQ(nullptr, script->GetCurrentWindow());
    // Without a current window nothing is attached, and nothing crashes.
    Run("MakeDialog({ Window({name = 'lost'}) })");
    EXPECT_EQ(nullptr, screen->FindChild("lost", -1));
    delete a;
}

TEST_F(TWindowScriptTest, StringTableFlagReturnsThePreviousValue) {
    EXPECT_FALSE(script->SetUseStringTable(true));
    EXPECT_TRUE(manager->SetUseStringTable(false));
    EXPECT_FALSE(script->GetUseStringTable());
}

// --- delivery -------------------------------------------------------------------

TEST_F(TWindowScriptTest, BeforeTheCoroutineStartsMessagesAndCommandsAreQueuedApart) {
    TLuaFunction* command = MakeFunction("function() return 'ran' end");
    manager->QueueScriptMessage(new TMessage(kButtonPress, "first", nullptr), command);
    manager->QueueScriptMessage(new TMessage(kButtonPress, "second", nullptr), nullptr);
    EXPECT_EQ("2", Eval("table.getn(gMessageQueue)"));
    EXPECT_EQ("second", Eval("gMessageQueue[2].name"));
    EXPECT_EQ("1", Eval("table.getn(gCommandQueue)"));
    EXPECT_EQ("ran", Eval("gCommandQueue[1]()"));
    EXPECT_EQ("nil", Eval("gMessageToQueue"));
    EXPECT_EQ("nil", Eval("gMessageCommand"));
    delete command;
}

// A script function that queues three messages while the coroutine runs.
int QueueThree(lua_State*) {
    TWindowManager* manager = TWindowManager::Instance();
    for (const char* name : {"one", "two", "three"}) {
        manager->QueueScriptMessage(new TMessage(kButtonPress, name, nullptr), nullptr);
    }
    return 0;
}

TEST_F(TWindowScriptTest, MessagesQueuedWhileBusyComeBackNewestFirst) {
    lua_register(L, "QueueThree", &QueueThree);
    StartMain(
        "QueueThree() gSeen = {} "
        "for i = 1, 3 do table.insert(gSeen, WaitForMessage().name) end "
        "gDone = true WaitForMessage()");
    EXPECT_EQ("three two one", Eval("table.concat(gSeen, ' ')"));
    EXPECT_EQ("true", Eval("gDone"));
    EXPECT_EQ(TWindowScript::kWaitWaiting, script->GetWaitState());
}

// A button press the script keeps and posts again after the window it went
// to is gone reaches the script again, never the deleted window.
TEST_F(TWindowScriptTest, AMessagePostedAgainAfterItsWindowWentIsDeliveredUntargeted) {
    StartMain(
        "gSeen = {} "
        "while true do "
        "  local m = WaitForMessage() "
        "  if m then gKept = m table.insert(gSeen, m.type .. ':' .. m.name) end "
        "end");
    ProbeWindow* panel = new ProbeWindow("panel");
    panel->SetSize(50, 50);
    screen->AddChild(panel, true);
    ProbeJournal().clear();
    manager->PostMessage(new TMessage(kButtonPress, "ok", panel));
    Turn();
    const std::string press = std::to_string(kButtonPress) + ":ok";
    EXPECT_EQ(press, Eval("table.concat(gSeen, ' ')"));
    const std::string toPanel = "panel message " + std::to_string(kButtonPress) + " ok";
    EXPECT_EQ(1, std::count(ProbeJournal().begin(), ProbeJournal().end(), toPanel));

    screen->RemoveChild(panel);
    manager->DeleteWindowLater(panel);
    Turn();
    ASSERT_EQ(1, std::count(ProbeJournal().begin(), ProbeJournal().end(), "panel deleted"));
    Run("PostMessage(gKept)");
    Turn();
    EXPECT_EQ(press + " " + press, Eval("table.concat(gSeen, ' ')"));
}

TEST_F(TWindowScriptTest, WaitingCoroutineIsResumedWithTheMessageAndTheCommand) {
    StartMain(
        "while true do "
        "  local m, c = HandleGetMessage() "
        "  gName = m.name gType = m.type gCommand = type(c) "
        "end");
    EXPECT_EQ(TWindowScript::kWaitWaiting, script->GetWaitState());
    TLuaFunction* command = MakeFunction("function() end");
    manager->QueueScriptMessage(new TMessage(kLuaAction, "LuaAction:ok", nullptr), command);
    EXPECT_EQ("LuaAction:ok", Eval("gName"));
    EXPECT_EQ("8", Eval("gType"));
    EXPECT_EQ("function", Eval("gCommand"));
    // Only a command: a new kind-8 message with an empty name comes with it.
    manager->QueueScriptMessage(nullptr, command);
    EXPECT_EQ("", Eval("gName"));
    EXPECT_EQ("8", Eval("gType"));
    delete command;
}

TEST_F(TWindowScriptTest, ButtonCommandResumesTheWaitAndRunsInsideTheCoroutine) {
    StartRecordingMain();
    Run("MakeDialog({ Button({name = 'ok', w = 20, h = 10}) })");
    Run("SetCommand('ok', function() return 'result' end)");
    TButton* button = TButton::Cast(screen->FindChild("ok", -1));
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(button->Press());
    EXPECT_EQ("8:LuaAction:ok", Eval("gSeen[1]"));
    EXPECT_EQ("result", Eval("gYieldResult"));
}

TEST_F(TWindowScriptTest, DeliveryDuringAPlainYieldRunsTheCommandOutsideAndDestroysTheMessage) {
    StartMain("coroutine.yield() gAfterYield = true WaitForMessage()");
    EXPECT_TRUE(script->IsYielded());
    EXPECT_EQ(TWindowScript::kWaitStarting, script->GetWaitState());
    TLuaFunction* command = MakeFunction("function() gRan = true end");
    EXPECT_FALSE(script->DeliverMessage(new CountedMessage(kButtonPress, "lost"), command));
    EXPECT_EQ(0, CountedMessage::Alive());
    EXPECT_EQ("true", Eval("gRan"));
    EXPECT_EQ("nil", Eval("gAfterYield"));
    EXPECT_EQ("0", Eval("table.getn(gMessageQueue)"));
    delete command;
}

// HandleGetMessage called outside the coroutine fails and leaves the wait
// state alone: a coroutine in a plain yield still gets no message later.
TEST_F(TWindowScriptTest, HandleGetMessageOutsideTheCoroutineLeavesTheWaitState) {
    StartMain("coroutine.yield() gAfterYield = true WaitForMessage()");
    Run("gOk = pcall(HandleGetMessage)");
    EXPECT_EQ("false", Eval("gOk"));
    EXPECT_EQ(TWindowScript::kWaitStarting, script->GetWaitState());
    TLuaFunction* command = MakeFunction("function() gRan = true end");
    EXPECT_FALSE(script->DeliverMessage(new CountedMessage(kButtonPress, "lost"), command));
    EXPECT_EQ(0, CountedMessage::Alive());
    EXPECT_EQ("true", Eval("gRan"));
    EXPECT_EQ("nil", Eval("gAfterYield"));
    delete command;
}

TEST_F(TWindowScriptTest, AfterACoroutineErrorMessagesPileUpInTheQueue) {
    StartMain("local m = WaitForMessage() error('boom')");
    manager->QueueScriptMessage(new TMessage(kButtonPress, "fatal", nullptr), nullptr);
    EXPECT_EQ(TWindowScript::kWaitFailed, script->GetWaitState());
    EXPECT_FALSE(script->IsYielded());
    EXPECT_NE(std::string::npos, Log().find("lua_resume ERROR"));
    EXPECT_NE(std::string::npos, Log().find("boom"));
    for (int i = 1; i <= 3; ++i) {
        manager->QueueScriptMessage(new TMessage(kButtonPress, "later", nullptr), nullptr);
        EXPECT_EQ(std::to_string(i), Eval("table.getn(gMessageQueue)"));
    }
}

TEST_F(TWindowScriptTest, HandleGetMessageSchedulesTheTaskFromItsTimeout) {
    StartMain(
        "gWoke = {} "
        "local m = HandleGetMessage(nil) table.insert(gWoke, GetTimer() .. ':' .. tostring(m)) "
        "m = HandleGetMessage(250) table.insert(gWoke, GetTimer() .. ':' .. tostring(m)) "
        "HandleGetMessage()");
    EXPECT_EQ("0", Eval("table.getn(gWoke)"));
    Turn(0);  // nil: the next turn
    EXPECT_EQ("1000:nil", Eval("gWoke[1]"));
    Turn(100);
    Turn(149);
    EXPECT_EQ("1", Eval("table.getn(gWoke)"));
    Turn(1);  // 250 ms after the wait began
    EXPECT_EQ("1250:nil", Eval("gWoke[2]"));
    // No argument: unscheduled, only a delivery wakes it.
    EXPECT_FALSE(script->IsScheduled());
    Turn(10000);
    EXPECT_EQ("2", Eval("table.getn(gWoke)"));
}

TEST_F(TWindowScriptTest, HandleGetMessageYieldsTheYieldResult) {
    // The yielded value is the host's business only; it must not reach the
    // coroutine's next results.
    StartMain("gYieldResult = 'kept' local a, b = HandleGetMessage() gA = tostring(a) gB = tostring(b)");
    EXPECT_EQ("kept", Eval("gYieldResult"));
    manager->QueueScriptMessage(new TMessage(kButtonPress, "x", nullptr), nullptr);
    EXPECT_EQ("nil", Eval("gB"));
}

TEST_F(TWindowScriptTest, CommandFromNativeCodeOpensANestedModalThatCloseWindowEnds) {
    AddFile("assets/dlg.lua", "MakeDialog({ Window({name = 'content', w = 100, h = 60}) })");
    StartRecordingMain();
    TModalWindow* bottom = manager->GetTopModal();
    manager->DoLuaString(screen, "gResult = DoModal('dlg.lua')");
    TModalWindow* dialog = manager->GetTopModal();
    ASSERT_NE(bottom, dialog);
    EXPECT_STREQ("dlg.lua", dialog->GetName().CStr());
    // A message while the dialog runs is consumed by its wait.
    manager->QueueScriptMessage(new TMessage(kButtonPress, "inner", nullptr), nullptr);
    EXPECT_EQ("nil", Eval("gSeen[1]"));
    script->DoLuaString("CloseWindow('yes')");
    Turns(3);
    EXPECT_EQ(bottom, manager->GetTopModal());
    EXPECT_EQ("yes", Eval("gResult"));
    // The outer wait goes on.
    manager->QueueScriptMessage(new TMessage(kButtonPress, "outer", nullptr), nullptr);
    EXPECT_EQ("3:outer", Eval("gSeen[1]"));
    EXPECT_EQ("1", Eval("table.getn(gSeen)"));
}

TEST_F(TWindowScriptTest, DeliverCommandFailsOnADeadCoroutineAndTheCallRunsAtOnce) {
    StartMain("WaitForMessage() error('dead')");
    manager->QueueScriptMessage(new TMessage(kButtonPress, "x", nullptr), nullptr);
    ASSERT_FALSE(script->IsYielded());
    script->DoLuaString("gDirect = 1");
    EXPECT_EQ("1", Eval("gDirect"));
}

TEST_F(TWindowScriptTest, MessageUserdataAnswersTypeAndNameAndCollectionDeletesIt) {
    lua_pushstring(L, "gMessage");
    PushMessage(L, new CountedMessage(kPressAnyKey, "raw:a"));
    lua_settable(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(1, CountedMessage::Alive());
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"gMessage.type", "4"},
        {"gMessage.name", "raw:a"},
        {"gMessage.target", "nil"},
        {"gMessage[1]", "nil"},
        {"type(gMessage)", "userdata"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Eval(c.expression)) << c.expression;
    Run("gMessage = nil collectgarbage()");
    EXPECT_EQ(0, CountedMessage::Alive());
}

TEST_F(TWindowScriptTest, PostedScriptMessageComesBackAsTheScriptsOwnValue) {
    StartMain(
        "gMine = CreateNamedMessage(kButtonPress, 'mine') "
        "PostMessage(gMine) "
        "local m repeat m = WaitForMessage() until m "
        "gSame = rawequal(m, gMine) WaitForMessage()");
    Turn(0);
    EXPECT_EQ("true", Eval("gSame"));
}

TEST_F(TWindowScriptTest, CallRunsFunctionsProtectedAndIgnoresOtherValues) {
    TLuaFunction* fails = MakeFunction("function() error('bad call') end");
    fails->Call();
    EXPECT_NE(std::string::npos, Log().find("Lua error:"));
    EXPECT_NE(std::string::npos, Log().find("bad call"));
    Run("gNumber = 5");
    lua_pushstring(L, "gNumber");
    lua_gettable(L, LUA_GLOBALSINDEX);
    TLuaObjectWrapper number(L);
    const int top = lua_gettop(L);
    number.Call();
    EXPECT_EQ(top, lua_gettop(L));
    delete fails;
}

TEST_F(TWindowScriptTest, DestructionStopsAndDestroysTheMovie) {
    Run("StartMovie('intro.swf', false, false)");
    ASSERT_EQ(1, MovieDoubleLog().alive);
    delete manager;
    manager = nullptr;
    host.manager = nullptr;
    appTasks.Remove(script);
    delete script;
    script = nullptr;
    EXPECT_EQ(0, MovieDoubleLog().alive);
    EXPECT_EQ("delete", MovieDoubleLog().calls.back());
}

}  // namespace
