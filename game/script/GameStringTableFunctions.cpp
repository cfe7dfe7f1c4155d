/*
 * Gives scripts three functions on the game string table. Each call asks
 * TGameStringTable::Instance() afresh, so while no table exists a load does nothing, a lookup
 * reports false and a text comes back empty.
 */
#include "game/script/GameStringTableFunctions.h"

#include "framework/script/LuaBinding.h"
#include "game/script/GameScriptGlobals.h"
#include "game/services/TGameStringTable.h"

namespace {

void LoadStringFile(str file) {
    if (TGameStringTable* table = TGameStringTable::Instance()) table->LoadWorkbook(file);
}

bool StringExists(str label) {
    TGameStringTable* table = TGameStringTable::Instance();
    return table != nullptr && table->StringExists(label);
}

str GetString(str label) {
    TGameStringTable* table = TGameStringTable::Instance();
    return table ? table->GetString(label) : str();
}

const TGameGlobal kFunctions[] = {
    {"kesLoadStringFile", [](lua_State* L, void*) { PushLuaFunction(L, &LoadStringFile); }},
    {"kesStringExists", [](lua_State* L, void*) { PushLuaFunction(L, &StringExists); }},
    {"kesGetString", [](lua_State* L, void*) { PushLuaFunction(L, &GetString); }},
};

}  // namespace

// The table is passed along, but the push functions ignore it: the closures are not tied to this
// object.
void RegisterGameStringTableFunctions(TGameStringTable* table) { SetGameGlobals(kFunctions, table); }

void UnregisterGameStringTableFunctions() { ClearGameGlobals(kFunctions); }
