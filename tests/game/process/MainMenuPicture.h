// What the demo's main menu looks like in the game's own shot of its back
// buffer (game/assets/ui/mainmenu.lua, tools/make_demo_images.py): the
// background picture, the two large buttons and the title's glyphs inside
// the title's box only. For whole-process tests that see the menu from
// outside the game (the game's own process tests, the browser control's page tests).
#ifndef VELM_TESTS_GAME_PROCESS_MAINMENUPICTURE_H
#define VELM_TESTS_GAME_PROCESS_MAINMENUPICTURE_H

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/process/GameProcess.h"

namespace gameprocess {

const uint32_t kMenuButtonFill = 0xC83C5A;      // 200, 60, 90
const uint32_t kMenuButtonFillOver = 0xE8607C;  // the hover picture
const uint32_t kMenuTitleColour = 0xFFD700;     // 255, 215, 0
const RECT kMenuTitleBox = {20, 24, 460, 104};
// Buttons: 160 x 40, centred, rows from y 180 every 60 pixels.
const int kMenuButtonLeft = (kScreenWidth - 160) / 2;
const int kMenuButtonTops[] = {180, 240};

// The background picture's pixel (vertical gradient, darker diagonal stripes).
inline uint32_t MenuBackgroundAt(int x, int y) {
    const int top[3] = {92, 48, 30};
    const int bottom[3] = {44, 22, 14};
    const double t = y / double(kScreenHeight - 1);
    uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        double c = top[i] + (bottom[i] - top[i]) * t;
        if ((x + y) % 24 < 6) c = std::floor(c + 0.5) * 0.8;
        colour = colour << 8 | uint32_t(std::floor(c + 0.5));
    }
    return colour;
}

// Every way the picture differs from the main menu; empty when it shows it.
// The picture may be the menu scaled to a host window of the screen's shape
// (an embedded game fills its host's window): layout points are read at the
// centre of their scaled pixel, the title's pixels counted in its scaled box.
inline std::vector<std::string> MainMenuFaults(const Picture& picture) {
    std::vector<std::string> faults;
    auto hex = [](uint32_t colour) {
        std::ostringstream text;
        text << std::hex << colour;
        return text.str();
    };
    if (picture.width < kScreenWidth || picture.width * kScreenHeight != picture.height * kScreenWidth) {
        faults.push_back("size " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
        return faults;
    }
    const double scale = double(picture.width) / kScreenWidth;
    auto at = [&](int x, int y) { return picture.At(int((x + 0.5) * scale), int((y + 0.5) * scale)); };
    const int points[][2] = {{4, 350}, {470, 6}, {6, 6}, {120, 230}, {360, 300}, {30, 200}};
    for (const auto& p : points) {
        if (!Near(MenuBackgroundAt(p[0], p[1]), at(p[0], p[1]), kTolerance)) {
            faults.push_back("background at " + std::to_string(p[0]) + "," + std::to_string(p[1]) + ": " +
                             hex(at(p[0], p[1])));
        }
    }
    for (int top : kMenuButtonTops) {
        const uint32_t seen = at(kMenuButtonLeft + 10, top + 6);
        if (!Near(kMenuButtonFill, seen, kTolerance) && !Near(kMenuButtonFillOver, seen, kTolerance)) {
            faults.push_back("button at y " + std::to_string(top) + ": " + hex(seen));
        }
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!Near(kMenuTitleColour, picture.At(x, y), 24)) continue;
            const bool inBox = x >= kMenuTitleBox.left * scale && x < kMenuTitleBox.right * scale &&
                               y >= kMenuTitleBox.top * scale && y < kMenuTitleBox.bottom * scale;
            (inBox ? inside : outside) += 1;
        }
    }
    if (inside <= 400 * scale * scale) faults.push_back("title glyph pixels " + std::to_string(inside));
    if (outside >= 5) faults.push_back("title colour outside its box " + std::to_string(outside));
    return faults;
}

}  // namespace gameprocess

#endif  // VELM_TESTS_GAME_PROCESS_MAINMENUPICTURE_H
