// Doubles of the classes the window system calls but does not define: the
// window script (for the window core's tests), the movie window and the
// sound asset. They record what they are asked.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/windows/TWindow.h"

// What the window-script double was asked.
struct TScriptDoubleLog {
    struct Delivered {
        int32_t kind;
        std::string name;
        bool hadCommand;
    };
    std::vector<Delivered> delivered;  // messages handed to the script (then deleted)
    std::vector<std::string> stackCalls;  // "push <name>", "pop", "reset <name|null>",
                                          // "forget <name>"
    std::map<std::string, TWindowCreateFunction> types;
    std::vector<std::string> ran;  // "file <name>" / "text <code>"
    bool useStringTable = false;
    void Clear() { *this = TScriptDoubleLog(); }
};
TScriptDoubleLog& ScriptDoubleLog();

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

// The sound double: TSound::Get answers a sound for every name but those in
// missing, one per name; Play counts plays per name.
struct TSoundDoubleLog {
    std::vector<std::string> gets;  // "<name> <inMemory 0/1> <group>"
    std::map<std::string, int> plays;
    std::vector<std::string> missing;
    int Plays(const std::string& name) const {
        auto found = plays.find(name);
        return found == plays.end() ? 0 : found->second;
    }
    void Clear() { *this = TSoundDoubleLog(); }
};
TSoundDoubleLog& SoundDoubleLog();

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_DOUBLES_WINDOWDOUBLES_H
