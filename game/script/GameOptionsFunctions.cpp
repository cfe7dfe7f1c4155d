/*
 * Exposes the game options to the script through one table that pairs each global name with a
 * small function pushing the matching closure. Registration hands the table and the options object
 * to SetGameGlobals, and the two query functions read the same table, so a new row reaches all of
 * them without further changes.
 */
#include "game/script/GameOptionsFunctions.h"

#include "framework/script/LuaBinding.h"
#include "game/program/TGameOptions.h"
#include "game/script/GameScriptGlobals.h"

namespace {

// Pushes the options' member function M as a closure of signature Sig.
template <class Sig, class M>
void Bind(lua_State* L, void* object, M method) {
    // The cast is unchecked, so object must be the TGameOptions pointer given at registration.
    PushLuaMethod<Sig>(L, static_cast<TGameOptions*>(object), method);
}

// Sig spells out the script-side arguments and result, and has to agree with the method beside it.
// The script name may differ from the method's: kesLogScore calls LogScore with an int, a str and
// an unsigned.
const TGameGlobal kFunctions[] = {
    {"ToggleFullScreen", [](lua_State* L, void* o) { Bind<bool()>(L, o, &TGameOptions::ToggleFullScreen); }},
    {"ToggleSoundMute", [](lua_State* L, void* o) { Bind<void()>(L, o, &TGameOptions::ToggleSoundMute); }},
    {"SetCurrentGameMode", [](lua_State* L, void* o) { Bind<void(int)>(L, o, &TGameOptions::SetCurrentGameMode); }},
    {"GetCurrentGameMode", [](lua_State* L, void* o) { Bind<int()>(L, o, &TGameOptions::GetCurrentGameMode); }},
    {"GetNumUsers", [](lua_State* L, void* o) { Bind<int()>(L, o, &TGameOptions::GetNumUsers); }},
    {"CreateNewUser", [](lua_State* L, void* o) { Bind<void(str)>(L, o, &TGameOptions::CreateNewUser); }},
    {"SetCurrentUser", [](lua_State* L, void* o) { Bind<void(int)>(L, o, &TGameOptions::SetCurrentUser); }},
    {"GetCurrentUser", [](lua_State* L, void* o) { Bind<int()>(L, o, &TGameOptions::GetCurrentUser); }},
    {"GetUserName", [](lua_State* L, void* o) { Bind<str(int)>(L, o, &TGameOptions::GetUserName); }},
    {"SetUserName", [](lua_State* L, void* o) { Bind<void(int, str)>(L, o, &TGameOptions::SetUserName); }},
    {"ChangeCurrentUserName",
     [](lua_State* L, void* o) { Bind<void(str)>(L, o, &TGameOptions::ChangeCurrentUserName); }},
    {"DeleteUser", [](lua_State* L, void* o) { Bind<void(int)>(L, o, &TGameOptions::DeleteUser); }},
    {"IsNameInUse", [](lua_State* L, void* o) { Bind<bool(str)>(L, o, &TGameOptions::IsNameInUse); }},
    {"QuitToMainMenu", [](lua_State* L, void* o) { Bind<void()>(L, o, &TGameOptions::QuitToMainMenu); }},
    {"kesLogScore", [](lua_State* L, void* o) { Bind<void(int, str, unsigned)>(L, o, &TGameOptions::LogScore); }},
};

}  // namespace

void RegisterGameOptionsFunctions(TGameOptions* options) { SetGameGlobals(kFunctions, options); }

// Derived from the array, so it follows added or removed rows.
size_t GetGameOptionsFunctionCount() { return sizeof kFunctions / sizeof kFunctions[0]; }

const char* GetGameOptionsFunctionName(size_t index) {
    // With the present 15 rows, index 14 gives "kesLogScore" and 15 gives null; a negative
    // argument becomes a huge size_t and gives null too.
    return index < GetGameOptionsFunctionCount() ? kFunctions[index].name : nullptr;
}
