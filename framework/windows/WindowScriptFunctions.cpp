#include "framework/windows/WindowScriptFunctions.h"

#include <cstring>

#include "framework/core/Settings.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

namespace {

// --- plain, framework and window-manager functions ---------------------------------

TMessage* CreateNamedMessage(int kind, str name) { return new TMessage(kind, name, nullptr); }

str GetConfig(str key, str defaultValue) { return GetSetting(key, defaultValue); }

double GetTimer() { return GetWindowHost()->GetTime(); }

bool IsEnabled(str key) { return GetSettingFlag(key); }

bool StringToClipboard(str text) { return GetWindowHost()->SetClipboardText(text); }

void DoPopModal(str name) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->PopModal(name);
}

// --- message userdata ----------------------------------------------------------------

int CollectMessage(lua_State* L) {
    delete ToMessage(L, 1);
    return 0;
}

int IndexMessage(lua_State* L) {
    TMessage* message = ToMessage(L, 1);
    if (message == nullptr) return 0;
    const str key = LuaArg<str>(L, 2);
    if (std::strcmp(key.CStr(), "type") == 0) {
        lua_pushnumber(L, message->GetKind());
    } else if (std::strcmp(key.CStr(), "name") == 0) {
        lua_pushstring(L, message->GetName().CStr());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// --- registration ------------------------------------------------------------------------

typedef int(TRaw)(lua_State*);

struct TRegistration {
    const char* name;
    void (*push)(lua_State* L, TWindowScript* script);
};

const TRegistration kFunctions[] = {
    // Messages and waiting.
    {"HandleGetMessage", [](lua_State* L, TWindowScript* s) { PushLuaMethod<TRaw>(L, s, &TWindowScript::HandleGetMessage); }},
    {"CreateNamedMessage", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &CreateNamedMessage); }},
    {"CreateCloseMessage", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::CreateCloseMessage); }},
    {"PostMessage", [](lua_State* L, TWindowScript* s) { PushLuaMethod<TRaw>(L, s, &TWindowScript::PostMessage); }},
    {"PostMessageToParent", [](lua_State* L, TWindowScript* s) { PushLuaMethod<TRaw>(L, s, &TWindowScript::PostMessageToParent); }},
    // Modal windows.
    {"PushModal", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::PushModal); }},
    {"DoPopModal", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &DoPopModal); }},
    {"ClearModalChildren", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::ClearModalChildren); }},
    {"GetWindowDepth", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::GetWindowDepth); }},
    // Window creation and the current window.
    {"GenericCreate", [](lua_State* L, TWindowScript* s) { PushLuaMethod<TRaw>(L, s, &TWindowScript::GenericCreate); }},
    {"PostCreate", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::PostCreate); }},
    {"PopWindow", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::PopWindow); }},
    {"SetWindowName", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::SetWindowName); }},
    {"DoSelectLayer", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::DoSelectLayer); }},
    {"DoFitToChildren", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::DoFitToChildren); }},
    {"RealSetFocus", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::RealSetFocus); }},
    {"DestroyWindow", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::DestroyWindow); }},
    // Windows by name.
    {"GetLabel", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::GetLabel); }},
    {"SetLabel", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::SetLabel); }},
    {"_SetBitmap", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::SetBitmap); }},
    {"ImageLoaded", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::ImageLoaded); }},
    {"SetPosition", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::SetPosition); }},
    {"SetCommand", [](lua_State* L, TWindowScript* s) { PushLuaMethod<TRaw>(L, s, &TWindowScript::SetCommand); }},
    {"EnableWindow", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::EnableWindow); }},
    {"GetButtonToggleState", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::GetButtonToggleState); }},
    {"SetButtonToggleState", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::SetButtonToggleState); }},
    // Drawing.
    {"FillRect", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::FillRect); }},
    {"UpdateWindow", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::UpdateWindow); }},
    // Movie.
    {"StartMovie", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::StartMovie); }},
    {"IsMoviePlaying", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::IsMoviePlaying); }},
    {"StopMovie", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::StopMovie); }},
    // Framework services.
    {"GetTimer", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &GetTimer); }},
    {"GetConfig", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &GetConfig); }},
    {"IsEnabled", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &IsEnabled); }},
    {"StringToClipboard", [](lua_State* L, TWindowScript*) { PushLuaFunction(L, &StringToClipboard); }},
    {"_GetString", [](lua_State* L, TWindowScript* s) { PushLuaMethod(L, s, &TWindowScript::GetString); }},
};

}  // namespace

void RegisterWindowScriptFunctions(lua_State* L, TWindowScript* script) {
    if (L == nullptr) return;
    for (const TRegistration& function : kFunctions) {
        lua_pushstring(L, function.name);
        function.push(L, script);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
}

void RegisterMessageMetatable(lua_State* L) {
    if (L == nullptr) return;
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcclosure(L, &CollectMessage, 0);
    lua_settable(L, -3);
    lua_pushstring(L, "__index");
    lua_pushcclosure(L, &IndexMessage, 0);
    lua_settable(L, -3);
    lua_settable(L, LUA_REGISTRYINDEX);
}
