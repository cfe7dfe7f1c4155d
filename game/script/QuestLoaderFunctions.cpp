// The quest loader's script function.
#include "game/script/QuestLoaderFunctions.h"

#include "framework/script/LuaBinding.h"
#include "game/script/GameScriptGlobals.h"
#include "game/services/QuestLoader.h"

namespace {

// kesLoadQuests is a plain function, so its entry ignores the object and the registration below
// passes null.
const TGameGlobal kFunctions[] = {
    {"kesLoadQuests", [](lua_State* L, void*) { PushLuaFunction(L, &kesLoadQuests); }},
};

}  // namespace

void RegisterQuestLoader() { SetGameGlobals(kFunctions, nullptr); }
