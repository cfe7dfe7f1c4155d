// The script functions of the game's library: each reads its arguments
// through the typed binding, calls the code that does the work and hands
// back its result. The registration table is at the bottom.
#include "game/script/KesLibrary.h"

#include <ctime>

#include "framework/core/AppClock.h"
#include "framework/core/TraceLog.h"
#include "framework/core/WebAddress.h"
#include "framework/script/LuaBinding.h"
#include "framework/windows/DynamicWindowFunctions.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "game/program/GameUtilities.h"
#include "game/program/SaveGameStrings.h"
#include "game/program/TGameHost.h"
#include "game/program/UserFiles.h"
#include "game/script/GameNumbers.h"
#include "game/script/GameScriptGlobals.h"
#include "game/script/TextWindowFunctions.h"
#include "game/services/GameText.h"
#include "game/state/CharacterList.h"
#include "game/state/LedgerState.h"
#include "game/state/MapState.h"
#include "game/state/ProductionAnim.h"
#include "game/state/RolloverState.h"

namespace {

// The fields run from year to second and are padded with zeros, so stamps with four-digit years
// sort as text in order of local time. There is no slash, colon or space, so a stamp can be part
// of a file name.
const char kTimeStampFormat[] = "%Y.%m.%d-%H.%M.%S";
// A four-digit year gives 4 + 5 * 2 digits and 5 separators, 19 characters, and the terminator
// makes 20; the rest is room to spare.
const size_t kTimeStampSize = 30;

// This is the application clock, while kesTimeStamp reads the calendar time; the two cannot be
// compared.
unsigned kesCurrentTime() { return GetAppTime(); }

str kesTimeStamp() {
    const std::time_t now = std::time(nullptr);
    char text[kTimeStampSize];
    // localtime returns a pointer to storage shared by later calls, so the result is used at once
    // and not kept.
    const std::tm* local = std::localtime(&now);
    // strftime returns 0 when the text does not fit and then leaves the buffer undefined, so that
    // case gives an empty string, as does a time that cannot be converted.
    if (local == nullptr || std::strftime(text, sizeof(text), kTimeStampFormat, local) == 0) return str();
    return str(text);
}

void kesStringToClipboard(str text) { GetWindowHost()->SetClipboardText(text); }

void kesLuaGarbageCollect() {
    // In this Lua interface a threshold of 0 is already exceeded, so the call runs a full
    // collection at once, and Lua then sets itself a new threshold. The script waits for the whole
    // collection, so this belongs where a short pause does not show.
    if (lua_State* L = GameScriptState()) lua_setgcthreshold(L, 0);
}

// Nothing is handed back, so a script cannot tell from the call itself whether the text was
// written.
void kesWriteToFile(str name, str text) { WriteUserFile(name, text); }
str kesReadFromFile(str name) { return ReadUserFile(name); }
str kesNextSaveFileName() { return NextSaveFileName(); }

// The binding truncates the number toward zero.
int kesFloor(int number) { return number; }

str kesDollars(int amount) { return FormatDollars(amount); }
str kesScore(int amount) { return FormatScore(amount); }
str kesDate(unsigned weeks, unsigned day) { return FormatDate(weeks, day); }
str kesShortDate(unsigned weeks, unsigned day) { return FormatShortDate(weeks, day); }

// The search starts at the screen window, not at the top modal window as in kesGetLineCount. Each
// lookup guards the next, so without a manager, a screen or a window of that name nothing moves
// and the script sees no error.
void kesSetWindowPos(str name, int x, int y) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    TWindow* window = screen ? screen->FindChild(name, -1) : nullptr;
    if (window != nullptr) window->SetPosition(x, y);
}

str kesLoadGameString() { return LoadGameString(); }
void kesSaveGameString(str text) { SaveGameString(text); }

// These wrappers need names of their own. If one were called StartProductionAnim like the function
// it forwards to, the call in its body would find the wrapper first and recurse without end. The
// table below gives scripts the names without the prefix.
void ScriptStartProductionAnim() { StartProductionAnim(); }
void ScriptStopProductionAnim() { StopProductionAnim(); }
void ScriptEnableRollovers(bool on) { EnableRollovers(on); }
void ScriptResetColorMap() { ResetColorMap(); }
void ScriptResetLedger(unsigned money) { ResetLedger(money); }
void ScriptSetCharacterMood(str name, unsigned mood) { SetCharacterMood(name, mood); }
void ScriptUpdateDynamicContent(str name) { UpdateDynamicContent(name); }

// Does nothing, but the name has to stay registered: a script that calls it would otherwise stop
// with an error on a nil global.
void kesToggleDebugMenu() {}

void kesTriggerAd() { GetGameHost()->TriggerAd(); }
void kesTriggerOffer() { GetGameHost()->TriggerOffer(); }

// Scripts may pass on an address from the page ("-url="): only plain web
// addresses go further (the framework applies the same rule).
void OpenBrowser(str address) {
    // The check comes before the host sees the address. A refusal is traced and ends in a plain
    // return, so the calling script carries on without an error.
    if (!IsOpenableWebAddress(address.CStr())) {
        TraceLog("OpenBrowser refused an address that is not a web address: %s", address.CStr());
        return;
    }
    GetGameHost()->OpenUrl(address);
}

// The order here is the order of registration and of KesLibraryNames. The lambdas must capture
// nothing, since only then do they convert to the plain function pointer in TGameGlobal. kesMod
// and kesRandom spell out their signature, so the binding reads two ints for the first and two
// doubles for the second; the other entries leave it to be taken from the function.
const TGameGlobal kKesLibrary[] = {
    {"kesCurrentTime", [](lua_State* L, void*) { PushLuaFunction(L, &kesCurrentTime); }},
    {"kesTimeStamp", [](lua_State* L, void*) { PushLuaFunction(L, &kesTimeStamp); }},
    {"kesStringToClipboard", [](lua_State* L, void*) { PushLuaFunction(L, &kesStringToClipboard); }},
    {"kesLuaGarbageCollect", [](lua_State* L, void*) { PushLuaFunction(L, &kesLuaGarbageCollect); }},
    {"kesWriteToFile", [](lua_State* L, void*) { PushLuaFunction(L, &kesWriteToFile); }},
    {"kesReadFromFile", [](lua_State* L, void*) { PushLuaFunction(L, &kesReadFromFile); }},
    {"kesNextSaveFileName", [](lua_State* L, void*) { PushLuaFunction(L, &kesNextSaveFileName); }},
    {"kesFloor", [](lua_State* L, void*) { PushLuaFunction(L, &kesFloor); }},
    {"kesMod", [](lua_State* L, void*) { PushLuaFunction<int(int, int)>(L, &kesMod); }},
    {"kesRandom", [](lua_State* L, void*) { PushLuaFunction<int(double, double)>(L, &kesRandom); }},
    {"kesRandomSeed", [](lua_State* L, void*) { PushLuaFunction(L, &kesRandomSeed); }},
    {"kesSin", [](lua_State* L, void*) { PushLuaFunction(L, &kesSin); }},
    {"kesCos", [](lua_State* L, void*) { PushLuaFunction(L, &kesCos); }},
    {"kesDollars", [](lua_State* L, void*) { PushLuaFunction(L, &kesDollars); }},
    {"kesScore", [](lua_State* L, void*) { PushLuaFunction(L, &kesScore); }},
    {"kesDate", [](lua_State* L, void*) { PushLuaFunction(L, &kesDate); }},
    {"kesShortDate", [](lua_State* L, void*) { PushLuaFunction(L, &kesShortDate); }},
    {"kesGetLineCount", [](lua_State* L, void*) { PushLuaFunction(L, &kesGetLineCount); }},
    {"kesGetMaxScroll", [](lua_State* L, void*) { PushLuaFunction(L, &kesGetMaxScroll); }},
    {"kesSetStartLine", [](lua_State* L, void*) { PushLuaFunction(L, &kesSetStartLine); }},
    {"kesScrollToBottom", [](lua_State* L, void*) { PushLuaFunction(L, &kesScrollToBottom); }},
    {"kesAppendText", [](lua_State* L, void*) { PushLuaFunction(L, &kesAppendText); }},
    {"kesSetGlobalLabel", [](lua_State* L, void*) { PushLuaFunction(L, &kesSetGlobalLabel); }},
    {"kesGetGlobalLabel", [](lua_State* L, void*) { PushLuaFunction(L, &kesGetGlobalLabel); }},
    {"kesSetWindowPos", [](lua_State* L, void*) { PushLuaFunction(L, &kesSetWindowPos); }},
    {"kesLoadGameString", [](lua_State* L, void*) { PushLuaFunction(L, &kesLoadGameString); }},
    {"kesSaveGameString", [](lua_State* L, void*) { PushLuaFunction(L, &kesSaveGameString); }},
    {"kesCheckConfig", [](lua_State* L, void*) { PushLuaFunction(L, &kesCheckConfig); }},
    {"SetCharacterMood", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptSetCharacterMood); }},
    {"UpdateDynamicContent", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptUpdateDynamicContent); }},
    {"ResetLedger", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptResetLedger); }},
    {"StartProductionAnim", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptStartProductionAnim); }},
    {"StopProductionAnim", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptStopProductionAnim); }},
    {"EnableRollovers", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptEnableRollovers); }},
    {"kesToggleDebugMenu", [](lua_State* L, void*) { PushLuaFunction(L, &kesToggleDebugMenu); }},
    {"kesTriggerAd", [](lua_State* L, void*) { PushLuaFunction(L, &kesTriggerAd); }},
    {"kesTriggerOffer", [](lua_State* L, void*) { PushLuaFunction(L, &kesTriggerOffer); }},
    {"OpenBrowser", [](lua_State* L, void*) { PushLuaFunction(L, &OpenBrowser); }},
    {"ResetColorMap", [](lua_State* L, void*) { PushLuaFunction(L, &ScriptResetColorMap); }},
};

}  // namespace

// No entry uses its object argument, so null is enough.
void RegisterKesLibrary() { SetGameGlobals(kKesLibrary, nullptr); }

std::vector<const char*> KesLibraryNames() {
    std::vector<const char*> names;
    // The pointers refer to string literals in the table, so they stay valid after the vector is
    // gone and must not be freed.
    for (const TGameGlobal& function : kKesLibrary) names.push_back(function.name);
    return names;
}
