// Doubles of the classes the window core calls but does not define: the
// window script, buttons, text windows and the cross-promotion window. They
// record what the core asks of them.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/windows/TWindow.h"

class TButton;

// What the window-script double was asked.
struct TScriptDoubleLog {
    struct Delivered {
        int32_t kind;
        std::string name;
        bool hadCommand;
    };
    std::vector<Delivered> delivered;  // messages handed to the script (then deleted)
    std::vector<std::string> stackCalls;  // "push <name>", "pop", "reset <name|null>"
    std::map<std::string, TWindowCreateFunction> types;
    std::vector<std::string> ran;  // "file <name>" / "text <code>"
    bool useStringTable = false;
    void Clear() { *this = TScriptDoubleLog(); }
};
TScriptDoubleLog& ScriptDoubleLog();

// What a button double does when pressed: the answer is Press's result
// (true: the button left the tree). Unset: records the press and answers
// false.
extern std::function<bool(TButton*)> gButtonPressHook;
// Names of the buttons pressed, in order.
std::vector<std::string>& PressedButtons();

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H
