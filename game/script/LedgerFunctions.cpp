/*
 * Publishes five plain ledger functions as script globals. The closures hold no ledger, so they do
 * not depend on the life of the one that registered them.
 */
#include "game/script/LedgerFunctions.h"

#include "framework/script/LuaBinding.h"
#include "game/screens/TLedger.h"
#include "game/script/GameScriptGlobals.h"
#include "game/state/LedgerState.h"

namespace {
template <class F>
void SetFunction(lua_State* L, const char* name, F function) {
    lua_pushstring(L, name);
    PushLuaFunction(L, function);
    lua_settable(L, LUA_GLOBALSINDEX);
}
}  // namespace

void RegisterLedgerFunctions() {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    SetFunction(L, "SetLedgerContents", &SetLedgerContents);
    SetFunction(L, "UpdateLedgerContents", &UpdateLedgerContents);
    SetFunction(L, "SetLedgerMode", &SetLedgerMode);
    // This script name and the next leave out the "Ledger" of the C++ name.
    SetFunction(L, "UpdateBadge", &UpdateLedgerBadge);
    SetFunction(L, "SetQuestHint", &SetLedgerQuestHint);
}
