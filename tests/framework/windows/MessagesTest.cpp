// Messages and listeners: posting order, delivery during delivery,
// listeners, targets, re-targeting on deferred deletion and kQuitNow.
#include <algorithm>

#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaMessageWrapper.h"
#include "framework/script/TMessage.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

// A listener that journals and takes the kinds it is told to.
class RecordingListener : public TMessageListener {
public:
    // The journal is borrowed and must outlive the listener, because the destructor writes to it
    // too.
    RecordingListener(const char* name, int32_t takes, std::vector<std::string>* journal)
        : mName(name), mTakes(takes), mJournal(journal) {}
    // This entry lets a test see whether and when the manager deletes a listener it owns.
    ~RecordingListener() override { mJournal->push_back(mName + " deleted"); }
    bool OnMessage(TMessage* message) override {
        mJournal->push_back(mName + " " + message->GetName().CStr());
        // The callback runs after the entry is written and before the answer is given, so messages
        // it posts are queued while this one is still being delivered.
        if (onMessage) onMessage(message);
        // Only an exact match of the kind takes the message. Tests pass 0 for a listener that
        // should let everything through, since none of the messages it is offered has that kind.
        return message->GetKind() == mTakes;
    }
    std::function<void(TMessage*)> onMessage;

private:
    std::string mName;
    int32_t mTakes;
    std::vector<std::string>* mJournal;
};

class MessagesTest : public WindowTest {
protected:
    void SetUp() override {
        // The base fixture has to come first, since it sets up the manager that the script is
        // attached to.
        WindowTest::SetUp();
        UseScript();
    }
    // Names of the messages that got as far as the script, in order. A message taken earlier by a
    // listener or a window is missing here.
    std::vector<std::string> Delivered() const {
        std::vector<std::string> names;
        for (const auto& d : ScriptDoubleLog().delivered) names.push_back(d.name);
        return names;
    }
    std::vector<std::string> listened;
};

TEST_F(MessagesTest, PostingNeverDeliversAndOrderIsKeptAcrossAnEvent) {
    manager->PostMessage(new TMessage(kButtonPress, "first", nullptr));
    manager->PostMessage(new TMessage(kButtonPress, "second", nullptr));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(manager->GetPostedMessageCount(), 2u);
    // A character event, not an idle one, is enough to empty the queue.
    Pump(kEventChar, 0, 0, 'a');
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(manager->GetPostedMessageCount(), 0u);
}

TEST_F(MessagesTest, MessagePostedDuringDeliveryIsDeliveredInSameRun) {
    RecordingListener* listener = new RecordingListener("l", 0, &listened);
    listener->onMessage = [this](TMessage* m) {
        // Without the name check every delivery, including that of "late", would post another
        // message and the run would never end.
        if (m->GetName() == str("first")) manager->PostMessage(new TMessage(kButtonPress, "late", nullptr));
    };
    manager->AddListener(listener);
    manager->PostMessage(new TMessage(kButtonPress, "first", nullptr));
    manager->PostMessage(new TMessage(kButtonPress, "second", nullptr));
    manager->DeliverPostedMessages();
    // "late" is queued while "first" is being delivered, so it lands behind "second", and the same
    // run goes on until the queue is empty.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(MessagesTest, ListenersInOrderTakeOrPass) {
    manager->AddListener(new RecordingListener("passing", 0, &listened));
    manager->AddListener(new RecordingListener("taking", kDynamicUpdate, &listened));
    manager->AddListener(new RecordingListener("never", kDynamicUpdate, &listened));
    manager->PostMessage(new TMessage(kDynamicUpdate, "field", nullptr));
    manager->PostMessage(new TMessage(kButtonPress, "ok", nullptr));
    manager->DeliverPostedMessages();
    // "field" stops at the second listener, so the third is not asked and the script does not get
    // it. "ok" is refused by all three and goes on to the script.
    EXPECT_EQ(listened, (std::vector<std::string>{"passing field", "taking field", "passing ok",
                                                  "taking ok", "never ok"}));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"ok"}));
}

TEST_F(MessagesTest, TargetedMessageSkipsListenersAndBubblesFromTarget) {
    // This listener would take a button press, so an empty journal can only mean that it was not
    // asked.
    manager->AddListener(new RecordingListener("l", kButtonPress, &listened));
    ProbeWindow* panel = AddProbe(screen, "panel", 0, 0, 10, 10);
    ProbeWindow* button = AddProbe(panel, "button", 0, 0, 10, 10);
    manager->PostMessage(new TMessage(kButtonPress, "b", button));
    manager->DeliverPostedMessages();
    EXPECT_TRUE(listened.empty());
    // The 3 is the kind, kButtonPress. No window consumes the message, so it climbs from the
    // button through its parents and then reaches the script.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"button message 3 b", "panel message 3 b",
                                                   "screen message 3 b"}));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"b"}));
}

TEST_F(MessagesTest, RemovingAListenerDoesNotDeleteIt) {
    // Lives on the stack, so it must be removed before the manager goes, because the manager
    // deletes the listeners it still holds.
    RecordingListener listener("l", kButtonPress, &listened);
    manager->AddListener(&listener);
    EXPECT_TRUE(manager->RemoveListener(&listener));
    // A second removal finds nothing and reports false.
    EXPECT_FALSE(manager->RemoveListener(&listener));
    manager->PostMessage(new TMessage(kButtonPress, "x", nullptr));
    manager->DeliverPostedMessages();
    EXPECT_TRUE(listened.empty());
}

TEST_F(MessagesTest, MessageAimedInsideWindowQueuedForDeletionGoesUntargeted) {
    ProbeWindow* panel = AddProbe(screen, "panel", 0, 0, 10, 10);
    ProbeWindow* inner = AddProbe(panel, "inner", 0, 0, 10, 10);
    ProbeWindow* keep = AddProbe(screen, "keep", 0, 0, 10, 10);
    // The target is a child of the panel to be deleted, not the panel itself, so the whole subtree
    // has to be searched for targets.
    manager->PostMessage(new TMessage(kButtonPress, "toInner", inner));
    manager->PostMessage(new TMessage(kButtonPress, "toKeep", keep));
    screen->RemoveChild(panel);
    manager->DeleteWindowLater(panel);
    Pump(kEventChar, 0, 0, 'x');  // deletes panel, then delivers
    // Losing its target costs the message neither its delivery nor its place in the queue.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"toInner", "toKeep"}));
    EXPECT_EQ(Journal().end(),
              std::find(Journal().begin(), Journal().end(), "inner message 3 toInner"));
    // Untargeted: it started at the focus (the screen).
    EXPECT_NE(Journal().end(),
              std::find(Journal().begin(), Journal().end(), "screen message 3 toInner"));
}

TEST_F(MessagesTest, QuitNowAsksToQuitAndNobodySeesIt) {
    manager->AddListener(new RecordingListener("l", 0, &listened));
    manager->PostMessage(new TMessage(kQuitNow, "Quit", nullptr));
    Pump(kEventChar, 0, 0, 'x');
    EXPECT_EQ(host.quits, (std::vector<int32_t>{0}));
    // The listener writes down even what it does not take, so the quit message must have been
    // caught before the listeners were asked.
    EXPECT_TRUE(listened.empty());
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(MessagesTest, WithoutScriptUnconsumedMessagesAreDeleted) {
    // Takes away the last receiver, which leaves the manager to free a message that nobody wants.
    manager->SetScript(nullptr);
    manager->PostMessage(new TMessage(kButtonPress, "x", nullptr));
    manager->DeliverPostedMessages();  // ASan: nothing leaks
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(MessagesTest, ShutdownDeletesListenersAndQueuedMessages) {
    manager->AddListener(new RecordingListener("l", 0, &listened));
    manager->PostMessage(new TMessage(kButtonPress, "never", nullptr));
    DeleteManager();
    // There is no "l never" entry: the queued message is thrown away, not delivered on the way
    // out.
    EXPECT_EQ(listened, (std::vector<std::string>{"l deleted"}));
    EXPECT_TRUE(Delivered().empty());
}

// "__gc" of message boxes in this test: the script owns what it boxes.
int DeleteBoxedMessage(lua_State* L) {
    delete ToMessage(L, 1);
    return 0;
}

TEST_F(MessagesTest, ScriptBuiltMessageOffersTheMessageItWrapsToListenersAndFocus) {
    lua_State* L = script->GetState();
    // Stores a metatable with a "__gc" entry in the registry under the message key. Each
    // lua_settable pops a key and its value, the inner one filling the table and the outer one
    // storing it, so the stack ends as it began.
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, &DeleteBoxedMessage);
    lua_settable(L, -3);
    lua_settable(L, LUA_REGISTRYINDEX);

    std::vector<TMessage*> seen;
    RecordingListener* listener = new RecordingListener("l", 0, &listened);
    listener->onMessage = [&seen](TMessage* m) { seen.push_back(m); };
    manager->AddListener(listener);

    // Once pushed, this belongs to the script and is freed by the collector, so the test must not
    // delete it.
    TMessage* boxed = new TMessage(kButtonPress, "boxed", nullptr);
    PushMessage(L, boxed);
    // The wrapper refers to the value on top of the Lua stack, so the push and the construction
    // must stay together.
    manager->PostMessage(new TLuaMessageWrapper(L));
    lua_pushnumber(L, 1);  // wraps no message: listeners are skipped
    manager->PostMessage(new TLuaMessageWrapper(L));
    manager->DeliverPostedMessages();
    // Compares addresses: the listener must be given the boxed message itself, neither the wrapper
    // nor a copy.
    EXPECT_EQ(seen, (std::vector<TMessage*>{boxed}));
    // Both wrappers reach the script, including the one around a number that no listener saw.
    ASSERT_EQ(ScriptDoubleLog().delivered.size(), 2u);
    EXPECT_EQ(ScriptDoubleLog().delivered[0].name, "boxed");  // copied from the boxed one

    // The focus window of a modal root is asked with the boxed message too.
    ProbeWindow* field = AddProbe(screen, "field", 0, 0, 10, 10);
    field->consumeMessages = true;
    screen->SetFocusWindow(field);
    manager->RemoveListener(listener);
    // Removal hands ownership back to the test.
    delete listener;
    ProbeJournal().clear();
    PushMessage(L, new TMessage(kButtonPress, "again", nullptr));
    screen->SendMessage(new TLuaMessageWrapper(L));
    // The screen passes the message on to its focus window, which consumes it. The kind and name
    // come from the boxed message, and the script's count stays at 2.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"screen message 3 again", "field message 3 again"}));
    EXPECT_EQ(ScriptDoubleLog().delivered.size(), 2u);
}

}  // namespace
