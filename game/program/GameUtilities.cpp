/*
 * Answers configuration questions from a fixed table of words and hands commands to the scripts'
 * queue.
 */
#include "game/program/GameUtilities.h"

#include <cstring>

#include "framework/core/Settings.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

namespace {
struct TConfigWord {
    const char* word;
    const char* setting;  // null: always false
};

const TConfigWord kConfigWords[] = {
    {"local", "hiscorelocal"},
    {"anonymous", "hiscoreanon"},
    {"firstpeek", "firstpeek"},
    {"xsell", nullptr},  // cross-promotion is off in this program
    {"dev", "cheatmode"},
};
}  // namespace

bool kesCheckConfig(str what) {
    for (const TConfigWord& entry : kConfigWords) {
        if (strcmp(what.CStr(), entry.word) == 0) {
            // A word with a null setting ends the search here with false, without a settings
            // lookup.
            return entry.setting != nullptr && GetSettingFlag(entry.setting);
        }
    }
    return false;
}

void QueueCommand(str command) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (script == nullptr) return;
    // The command is pasted in as Lua source: "Foo" runs table.insert(gCommandQueue,Foo), which
    // queues the value of Foo and not its name. Without a manager or script the command is
    // dropped.
    script->DoLuaString(str("table.insert(gCommandQueue,") + command + ")");
}
