// Doubles of the classes the window system calls but does not define: the
// window script (for the window core's tests), layered windows, buttons,
// text, edit and image windows and the movie window. They record what they are asked.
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
// Runs the button's action as a press does.
void RunButtonAction(TButton* button);
// Names of the buttons pressed, in order.
std::vector<std::string>& PressedButtons();

// What the widget doubles were asked, in order: "layer <name> <n>",
// "toggle <name> on|off", "action <name>", "image <name> <texture|none>
// <scale>".
std::vector<std::string>& WidgetCalls();

// The movie-window double: what Start answers, what IsPlaying answers, the
// calls made ("new <file>", "start <loop> <translate> <allowInput>",
// "playing", "stop", "destroy", "delete") and the movies alive.
struct TMovieDoubleLog {
    bool startSucceeds = true;
    bool playing = true;
    std::vector<std::string> calls;
    int alive = 0;
    void Clear() { *this = TMovieDoubleLog(); }
};
TMovieDoubleLog& MovieDoubleLog();

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H
