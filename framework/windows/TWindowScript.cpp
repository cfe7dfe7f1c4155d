// TWindowScript: construction, the window stack, window types and creation,
// and the delivery of messages and commands to the coroutine.
#include "framework/windows/TWindowScript.h"

#include <algorithm>

#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaMessageWrapper.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TMessage.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_coroutine.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TMovieWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TTextEdit.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"
#include "framework/windows/WindowScriptFunctions.h"

namespace {

// The text that defines a window type's script function; "%s" is the type
// name, three times.
const char kWindowTypeFunctionTemplate[] =
    "function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n"
    "\treturn function() DoWindow( table ) end end;";

// Script globals the host reads or writes.
const char kMessageCarrier[] = "gMessageToQueue";
const char kCommandCarrier[] = "gMessageCommand";
const char kYieldResultGlobal[] = "gYieldResult";
const char kQueueMessageText[] = "table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;";
const char kQueueCommandText[] = "table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;";
const char kDialogSizeFormat[] = "gDialogWidth = %d; gDialogHeight= %d ;";
// The description key naming a window's type.
const char kTypeNameKey[] = "typename";

}  // namespace

TWindowScript::TWindowScript(lua_State* state)
    : TScript(state),
      mWaitState(kWaitStarting),
      mUseStringTable(false),
      mMovie(nullptr) {
    lua_State* L = GetState();
    if (L == nullptr) return;
    RegisterWindowScriptFunctions(L, this);
    AddWindowType("Bitmap", &TImage::Create);
    AddWindowType("Button", &TButton::CreateButton);
    AddWindowType("Text", &TText::Create);
    AddWindowType("TextEdit", &TTextEdit::Create);
    AddWindowType("Window", &TWindow::CreateWindow);
    RegisterMessageMetatable(L);
    RunBuiltinChunk(L, kBuiltinChunk_ScreenInit);
}

TWindowScript::~TWindowScript() { StopMovie(); }

// --- window stack ------------------------------------------------------------

void TWindowScript::PushWindow(TWindow* window) { mWindowStack.push_back(window); }

void TWindowScript::PopWindow() {
    if (mWindowStack.size() > 1) mWindowStack.pop_back();
}

void TWindowScript::ResetWindowStack(TWindow* window) {
    mWindowStack.clear();
    mWindowStack.push_back(window);
}

void TWindowScript::ForgetWindow(TWindow* window) {
    mWindowStack.erase(std::remove(mWindowStack.begin(), mWindowStack.end(), window),
                       mWindowStack.end());
}

TWindow* TWindowScript::GetCurrentWindow() const {
    return mWindowStack.empty() ? nullptr : mWindowStack.back();
}

bool TWindowScript::SetUseStringTable(bool on) {
    const bool previous = mUseStringTable;
    mUseStringTable = on;
    return previous;
}

// --- window types and creation -------------------------------------------------

void TWindowScript::AddWindowType(str name, TWindowCreateFunction create) {
    if (lua_State* L = GetState()) {
        const char* n = name.CStr();
        lua_dostring(L, str::Format(kWindowTypeFunctionTemplate, n, n, n).CStr());
    }
    mWindowTypes[name] = create;
}

int TWindowScript::GenericCreate(lua_State* L) {
    lua_settop(L, 1);
    bool created = false;
    lua_pushvalue(L, 1);
    TWindowStyle style(L);
    const str typeName = style.GetString(kTypeNameKey, str());
    auto type = mWindowTypes.find(typeName);
    if (type == mWindowTypes.end() || type->second == nullptr) {
        WindowTrace("GenericCreate: no window type named \"%s\"; nothing created", typeName.CStr());
    } else if (TWindow* window = TWindowManager::CreateFromFunction(type->second)) {
        lua_pushvalue(L, 1);
        created = AttachNewWindow(window);
    }
    lua_pushboolean(L, created);
    return 1;
}

bool TWindowScript::AttachNewWindow(TWindow* window) {
    lua_State* L = GetState();
    if (L == nullptr) {
        delete window;
        return false;
    }
    TWindowStyle style(L);
    if (window == nullptr) return false;
    TWindow* parent = GetCurrentWindow();
    if (parent == nullptr || !parent->AddChild(window, true)) {
        // Nothing keeps a refused window: it would only leak.
        WindowTrace("AttachNewWindow: %s refused by its parent; deleted", window->GetClassName());
        delete window;
        return false;
    }
    window->Init(&style);
    PushWindow(window);
    lua_dostring(L, str::Format(kDialogSizeFormat, window->GetWidth(), window->GetHeight()).CStr());
    return true;
}

// --- messages and commands -----------------------------------------------------

void TWindowScript::PushMessageValue(TMessage* message) {
    if (TLuaMessageWrapper* wrapper = KindCast<TLuaMessageWrapper>(message)) {
        wrapper->PushScriptValue();
        delete wrapper;
    } else {
        // The script keeps the message as long as it likes, longer than the
        // window it was aimed at may live.
        message->SetTarget(nullptr);
        PushMessage(GetState(), message);
    }
}

void TWindowScript::AppendToQueue(const char* carrier, const char* insertText) {
    lua_State* L = GetState();
    lua_pushstring(L, carrier);
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_dostring(L, insertText);
}

bool TWindowScript::DeliverMessage(TMessage* message, TLuaObjectWrapper* command) {
    lua_State* L = GetState();
    if (L == nullptr) {
        delete message;
        return false;
    }
    if (!IsYielded()) {
        // Busy, not started or ended: the layout script takes them later.
        if (message) {
            PushMessageValue(message);
            AppendToQueue(kMessageCarrier, kQueueMessageText);
        }
        if (command) {
            command->Push();
            AppendToQueue(kCommandCarrier, kQueueCommandText);
        }
        return true;
    }
    if (mWaitState != kWaitWaiting) {
        // Suspended somewhere else than in HandleGetMessage: a resume would
        // hand the values to a yield that does not expect them.
        if (command) command->Call();
        delete message;
        return false;
    }
    PushMessageValue(message ? message : new TMessage(kLuaAction, str(), nullptr));
    int nargs = 1;
    if (command) {
        command->Push();
        ++nargs;
    }
    if (Resume(nargs) != 0) mWaitState = kWaitFailed;
    return true;
}

bool TWindowScript::DeliverCommand() {
    lua_State* L = GetState();
    lua_pushnil(L);
    lua_insert(L, -2);
    return Resume(2) == 0;
}

int TWindowScript::HandleGetMessage(lua_State* L) {
    if (lua_gettop(L) == 1) {
        Schedule(LuaArg<unsigned>(L, 1), true, true, false);
    } else {
        Stop();
    }
    // Outside the coroutine the yield below raises the engine's error: the
    // wait state stays as it was, so a later delivery never resumes a yield
    // that does not expect a message.
    if (lua_canyield(L)) mWaitState = kWaitWaiting;
    lua_pushstring(L, kYieldResultGlobal);
    lua_gettable(L, LUA_GLOBALSINDEX);
    return lua_yield(L, 1);
}

TMessage* TWindowScript::WrapMessageArgument(lua_State* L, const char* function) {
    lua_settop(L, 1);
    if (ToMessage(L, 1) == nullptr) {
        WindowTrace("%s: the argument is not a message; nothing posted", function);
        return nullptr;
    }
    lua_pushvalue(L, 1);
    return new TLuaMessageWrapper(L);
}

int TWindowScript::PostMessage(lua_State* L) {
    TMessage* message = WrapMessageArgument(L, "PostMessage");
    if (message == nullptr) return 0;
    if (TWindowManager* manager = TWindowManager::Instance()) {
        manager->PostMessage(message);
    } else {
        delete message;
    }
    return 0;
}

int TWindowScript::PostMessageToParent(lua_State* L) {
    TModalWindow* top = GetTopModal();
    if (top == nullptr) {
        WindowTrace("PostMessageToParent: no modal window; nothing posted");
        return 0;
    }
    TMessage* message = WrapMessageArgument(L, "PostMessageToParent");
    if (message == nullptr) return 0;
    message->SetTarget(top->GetParent());
    TWindowManager::Instance()->PostMessage(message);
    return 0;
}

TMessage* TWindowScript::CreateCloseMessage() {
    TWindow* current = GetCurrentWindow();
    if (current == nullptr) return nullptr;
    return new TMessage(kCloseWindow, current->GetIdText(), nullptr);
}

// --- movie ---------------------------------------------------------------------

bool TWindowScript::StartMovie(str file, bool translate, bool allowInput) {
    if (file.IsEmpty()) return false;
    // One movie at a time: a movie kept from an earlier start goes first.
    StopMovie();
    mMovie = new TMovieWindow(file.CStr());
    if (!mMovie->Start(false, translate, allowInput)) {
        mMovie->Destroy();
        delete mMovie;
        mMovie = nullptr;
        return false;
    }
    return true;
}

bool TWindowScript::IsMoviePlaying() { return mMovie != nullptr && mMovie->IsPlaying(); }

void TWindowScript::StopMovie() {
    if (mMovie == nullptr) return;
    mMovie->Stop();
    mMovie->Destroy();
    delete mMovie;
    mMovie = nullptr;
}
