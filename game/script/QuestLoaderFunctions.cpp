// The quest loader's script function.
#include "framework/script/LuaBinding.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "game/script/QuestLoaderFunctions.h"
#include "game/services/QuestLoader.h"

namespace {
const char kQuestFunction[] = "kesLoadQuests";
}  // namespace

void RegisterQuestLoader() {
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (script == nullptr) return;
    lua_State* L = script->GetState();
    lua_pushstring(L, kQuestFunction);
    PushLuaFunction(L, &kesLoadQuests);
    lua_settable(L, LUA_GLOBALSINDEX);
}
