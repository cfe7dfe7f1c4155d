// The program's probe as the whole-process tests read it (the test build's
// answer to "probe-request.txt", tests/game/program/testvariant/TestShot.cpp):
// the window tree of the frame drawn after the request, parsed, beside the
// screenshot of that frame.
#ifndef VELM_TESTS_GAME_PROCESS_WINDOWTREE_H
#define VELM_TESTS_GAME_PROCESS_WINDOWTREE_H

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/process/GameProcess.h"

namespace gameprocess {

// One window line: path, class, rectangle, shown, topmost, state, toggled,
// fits, label.
struct ProbedWindow {
    std::string path;
    std::string type;
    RECT rect = {0, 0, 0, 0};
    bool shown = false;
    std::string label;

    bool IsUnder(const std::string& parent) const {
        return path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
               path[parent.size()] == '/';
    }
};

struct WindowTree {
    std::string top;
    POINT pointer = {-1, -1};
    std::vector<ProbedWindow> windows;

    // Whether a shown window of the class holds a shown window labelled
    // label (popups are built from a layout text: a panel with a label).
    bool HasShownLabelIn(const std::string& type, const std::string& label) const {
        for (const ProbedWindow& outer : windows) {
            if (outer.type != type || !outer.shown) continue;
            for (const ProbedWindow& inner : windows) {
                if (inner.shown && inner.label == label && inner.IsUnder(outer.path)) return true;
            }
        }
        return false;
    }
    // The first window whose path ends in "/name" (or is name), shown or
    // not; null when there is none.
    const ProbedWindow* Find(const std::string& name, bool shownOnly = false) const {
        for (const ProbedWindow& w : windows) {
            const bool named = w.path == name ||
                               (w.path.size() > name.size() &&
                                w.path.compare(w.path.size() - name.size(), name.size(), name) == 0 &&
                                w.path[w.path.size() - name.size() - 1] == '/');
            if (named && (w.shown || !shownOnly)) return &w;
        }
        return nullptr;
    }
    const ProbedWindow* FindShown(const std::string& name) const { return Find(name, true); }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Lines the tree does not know are left alone (the probe may report more).
inline bool ParseWindowTree(const std::string& text, WindowTree* tree) {
    *tree = WindowTree();
    std::istringstream lines(text);
    bool sawTop = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() == 2 && fields[0] == "top") {
            tree->top = fields[1];
            sawTop = true;
        } else if (fields.size() == 3 && fields[0] == "pointer") {
            tree->pointer = POINT{std::atoi(fields[1].c_str()), std::atoi(fields[2].c_str())};
        } else if (fields.size() >= 12) {
            ProbedWindow w;
            w.path = fields[0];
            w.type = fields[1];
            w.rect = RECT{std::atoi(fields[2].c_str()), std::atoi(fields[3].c_str()), std::atoi(fields[4].c_str()),
                          std::atoi(fields[5].c_str())};
            w.shown = fields[6] == "1";
            w.label = fields[11];
            tree->windows.push_back(w);
        }
    }
    return sawTop && !tree->windows.empty();
}

// Asks the running program's probe for the frame after now: the answer's
// tree in tree, "<name>.bmp" and "<name>.txt" left in the user folder. False
// when no answer came (the program ended, or the time is up) or it did not
// parse.
inline bool ProbeWindowTree(const std::string& userFolder, const std::string& name, const GameProcess& game,
                            DWORD milliseconds, WindowTree* tree) {
    const std::string answer = userFolder + "\\" + name + ".txt";
    DeleteFileA(answer.c_str());
    DeleteFileA((userFolder + "\\" + name + ".bmp").c_str());
    return WriteText(userFolder + "\\probe-request.txt", name) && WaitForFile(answer, game, milliseconds) &&
           ParseWindowTree(ReadText(answer), tree);
}

}  // namespace gameprocess

#endif  // VELM_TESTS_GAME_PROCESS_WINDOWTREE_H
