// The demo played as a person plays it: the program's test build runs its
// shipped scripts unchanged, and the test drives it only through input
// delivered to the game's window from outside - pointer moves, clicks, typed
// characters and keys - at the centres of the windows the program's probe
// reports (the test variant's TestShot.cpp). After each step it asks the
// probe for the screen and the window tree and checks what a player would
// see: every button of the top layer is the window a click at its centre
// reaches, every text window's laid-out text fits inside it, the pointer
// shows as a cursor rather than a box, and each button does what its label
// says - from the profiles (a name typed and created) through the high-score
// table, a voyage to the harbour, the dice, three crates and the bakery, to
// the credits and Quit, which ends the process.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/MainMenuPicture.h"
#include "tests/game/process/UserFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace gameprocess;

namespace {

// Generous bounds: they only keep a broken run from hanging.
const DWORD kStartTimeout = 180000;
const DWORD kStepTimeout = 60000;
const DWORD kVoyageTimeout = 180000;
const DWORD kExitTimeout = 60000;

// Shipped texts the screens show (strings.xml and the layouts).
const char kNoPlayer[] = "Create a player profile to begin.";
const char kNoPlayers[] = "No players yet: type a name and press Create.";
const char kNameEmpty[] = "Please type a name first.";
const char kNameInUse[] = "That name is already taken.";
const char kCurrentPlayer[] = "Current player: ";
const char kNoScores[] = "No scores yet";
// The player, and two more the profiles make and delete again.
const char kPlayerName[] = "Ada";
const char* const kOtherPlayers[] = {"Zed", "Bea"};
// A new game's money and first date, and the date three weeks at sea later.
const char kStartMoney[] = "$1,500";
const long long kStartAmount = 1500;
const int kHarbourWeeks = 3;
const char kFirstDate[] = "January 1, 1925";
const char kHarbourDate[] = "January 21, 1925";
// How long a voyage from the map to the harbour lasts on the game's clock
// (three weeks of 2 s): an abandoned voyage that went on would show within
// it.
const DWORD kVoyageTime = 6000;
// The stakes of the harbour's games (a raise at the dice stakes as much
// again; a won game of dice pays twice its stake), and the bakery's tray.
const int kDiceStake = 100;
const int kCrateStake = 1000;
const int kTrayPrice = 50;
// What the crate game says as it opens, to a player who can pay its stake
// and to one who cannot.
const char kCrateOffer[] = "Stake $1,000: pick three crates";
const char kCrateRefused[] = "You need $1,000 to play.";
// How long the other six dice roll after the bet when nothing stops them
// (one settles every 800 ms).
const DWORD kSecondRollTime = 4800;
// The crates the player picks in the first game (the first is clicked
// twice), and in the office's games.
const int kCratePicks[] = {1, 13, 7};
const int kOfficePicks[] = {4, 18, 22};
// The office building on the quay (ui/port.lua), which opens the crate game
// too: above its name, which the quay shows only while the harbour opens.
const POINT kOffice = {262, 224};
// A crate far from the picked ones, which stays closed until the end.
const int kUntouchedCrate = 25;
// The harbour's buildings (ui/port.lua): the bakery at the quay's left, the
// market beside it.
const POINT kBakery = {60, 212};
const POINT kMarket = {166, 212};
// The harbour's sky, and beside the market's walls (left and right, above
// the flag), where its outline shows while it is hovered.
const uint32_t kPortSky = 0x96C8F0;
const RECT kBesideMarket[] = {{124, 175, 133, 205}, {199, 175, 208, 205}};
// The sea between the railing and the buttons (its rollover).
const POINT kSea = {120, 310};
// The ledger's money line: light text.
bool IsLightText(uint32_t c) { return Red(c) > 200 && Green(c) > 190 && Blue(c) > 170; }
// How long a click rests before and between its press and release.
const DWORD kClickPause = 200;
// The time between the two presses of a hasty double click.
const DWORD kDoubleClickGap = 100;
// The software cursor's picture: 32 x 32 from the pointer.
const int kCursorSize = 32;
// The credits show this many pages before they start again.
const int kCreditPages = 6;

// One line of the probe's window tree.
struct WindowLine {
    std::string path;
    std::string name;  // the last part of the path
    std::string type;
    RECT rect = {0, 0, 0, 0};
    bool shown = false;
    std::string topmost;
    std::string state;
    std::string toggled;
    std::string fits;
    std::string label;

    POINT Centre() const { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    bool IsButton() const { return state != "-"; }
    bool IsUnder(const std::string& root) const { return path.compare(0, root.size(), root) == 0; }
};

// What the game did with the mouse's presses so far (the probe's lines after
// "pointer"): how many, where the last one was and the window that took it.
struct InputCount {
    int count = 0;
    POINT at = {-1, -1};
    std::string path = "-";
};

struct Tree {
    std::string top;
    // Where the game reads the pointer ({-1, -1} before a probe told).
    POINT pointer = {-1, -1};
    InputCount presses, releases, clicks, dropped;
    std::vector<WindowLine> windows;

    // The shown window of that name, in the top layer when one is there.
    const WindowLine* Find(const std::string& name) const {
        const WindowLine* any = nullptr;
        for (const WindowLine& w : windows) {
            if (w.name != name || !w.shown) continue;
            if (w.IsUnder(top)) return &w;
            if (!any) any = &w;
        }
        return any;
    }
    std::string Label(const std::string& name) const {
        const WindowLine* w = Find(name);
        return w ? w->label : std::string("(no window " + name + ")");
    }
    bool InTop(const std::string& name) const {
        const WindowLine* w = Find(name);
        return w && w->IsUnder(top);
    }
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool ParseTree(const std::string& text, Tree* tree) {
    std::istringstream lines(text);
    tree->windows.clear();
    tree->pointer = POINT{-1, -1};
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = SplitTabs(line);
        if (f.size() == 2 && f[0] == "top") {
            tree->top = f[1];
            continue;
        }
        if (f.size() == 3 && f[0] == "pointer") {
            tree->pointer = POINT{std::atoi(f[1].c_str()), std::atoi(f[2].c_str())};
            continue;
        }
        InputCount* count = f[0] == "press" ? &tree->presses
                            : f[0] == "release" ? &tree->releases
                            : f[0] == "click" ? &tree->clicks
                            : f[0] == "dropped" ? &tree->dropped
                                                : nullptr;
        if (count && (f.size() == 5 || f.size() == 3)) {
            count->count = std::atoi(f[1].c_str());
            if (f.size() == 5) count->at = POINT{std::atoi(f[2].c_str()), std::atoi(f[3].c_str())};
            count->path = f.back();
            continue;
        }
        if (f.size() != 12) return false;
        WindowLine w;
        w.path = f[0];
        const size_t slash = w.path.rfind('/');
        w.name = slash == std::string::npos ? w.path : w.path.substr(slash + 1);
        w.type = f[1];
        w.rect = RECT{std::atoi(f[2].c_str()), std::atoi(f[3].c_str()), std::atoi(f[4].c_str()),
                      std::atoi(f[5].c_str())};
        w.shown = f[6] == "1";
        w.topmost = f[7];
        w.state = f[8];
        w.toggled = f[9];
        w.fits = f[10];
        w.label = f[11];
        tree->windows.push_back(w);
    }
    return !tree->top.empty();
}

// A week at sea has passed: the ledger's date has moved on.
bool AtSea(const Tree& tree) {
    const std::string date = tree.Label("date");
    return date != kFirstDate && date.compare(0, 1, "(") != 0;
}

// Whole dollars as the ledger shows them: "$1,234,567".
std::string Dollars(long long amount) {
    std::string digits = std::to_string(amount);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return "$" + digits;
}

// The ledger's score line for the money at the harbour: what was made
// beyond a new game's money, per week at sea.
std::string ScoreLine(long long money) {
    return Dollars(money > kStartAmount ? (money - kStartAmount) / kHarbourWeeks : 0) + "/week";
}

// A finished game's standing: its score, and the rank and money the ledger
// showed. The high-score table keeps the player's first best one.
struct Standing {
    long long score = -1;
    std::string rank, money;
};

// The number in a text such as "Won: $1,200" (0 when there is none).
long long AmountIn(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return value;
}

// Whether the window at path `hit` is the window at `path` or one of its
// children: whole names, so "select_1" is not "select_13".
bool IsSelfOrInside(const std::string& hit, const std::string& path) {
    return hit == path || hit.compare(0, path.size() + 1, path + "/") == 0;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Pixels of box that differ between two shots by more than the tolerance.
int Changed(const Picture& a, const Picture& b, RECT box) {
    return Count(a, box, [&](uint32_t c, int x, int y) { return !Near(b.At(x, y), c, kTolerance * 2); });
}

class PlayerProcessTest : public UserFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UserFolderTest::SetUp());
        // The run starts without players and scores; the player's own are
        // put back afterwards.
        for (const char* name : kKeptFiles) {
            mKept.push_back(ReadText(UserFile(name)));
            DeleteUserFile(name);
        }
        DeleteUserFile(kRequest);
    }
    void TearDown() override {
        if (HasFailure()) std::printf("%s\n", InputTrace().c_str());
        // A failed run keeps what the probe answered, for a look at it.
        for (const std::string& shot : mShots) {
            if (HasFailure()) break;
            DeleteUserFile(shot + ".bmp");
            DeleteUserFile(shot + ".txt");
        }
        DeleteUserFile(kRequest);
        for (size_t i = 0; i < mKept.size(); ++i) {
            if (mKept[i].empty()) {
                DeleteUserFile(kKeptFiles[i]);
            } else {
                WriteText(UserFile(kKeptFiles[i]), mKept[i]);
            }
        }
    }

    // --- input, as the window receives it from the system --------------

    // The pointer moves to the point, as a hand moves it: the system's
    // pointer goes there (the game draws its cursor where that is) and the
    // game's window hears the move. Under Wine the system's own moves of a
    // pointer moved from outside come late and out of order (one at the
    // place it left, one at the new place): they are handled before the
    // window hears the move, which is thus the last word on where the
    // pointer is.
    void MoveTo(int x, int y) {
        POINT screen = {x, y};
        ClientToScreen(mWindow, &screen);
        SetCursorPos(screen.x, screen.y);
        Tree settled;
        ASSERT_NO_FATAL_FAILURE(Probe(&settled));
        PostMessageA(mWindow, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    // The pointer comes to rest on the point: its moves are handled before
    // the step goes on (a posted press would overtake them). The tree then.
    void PointTo(int x, int y, Tree* tree) {
        ASSERT_NO_FATAL_FAILURE(MoveTo(x, y));
        ASSERT_NO_FATAL_FAILURE(Probe(tree));
    }
    // A person's click: the pointer comes to rest on the point, the button
    // is held for a moment (the game sees each state for at least a frame).
    // The game must take it: a press and a release reach its windows, the
    // press the window at target (a path of the probe's tree) when one is
    // named. A click it did not take fails here, with the way its input
    // went (the program's input trace).
    void Click(int x, int y, const std::string& target = std::string()) {
        Tree before;
        ASSERT_NO_FATAL_FAILURE(PointTo(x, y, &before));
        PostMessageA(mWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Sleep(kClickPause);
        PostMessageA(mWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        // The probe answers once the game has handled the input posted
        // before it; a click that ended the program (Quit) is for the step
        // to judge.
        Tree after;
        if (!RequestProbe(&after)) {
            ASSERT_FALSE(mGame.IsRunning()) << "no answer from the probe" << mLog;
            return;
        }
        const std::string where = " (the click at " + std::to_string(x) + "," + std::to_string(y) + ")";
        ASSERT_EQ(before.dropped.count, after.dropped.count)
            << "the game dropped the click as made before " << after.dropped.path << " was shown" << where
            << InputTrace();
        ASSERT_EQ(before.presses.count + 1, after.presses.count)
            << "the game's windows took no press" << where << InputTrace();
        ASSERT_EQ(before.releases.count + 1, after.releases.count)
            << "the game's windows took no release" << where << InputTrace();
        if (!target.empty()) {
            ASSERT_TRUE(IsSelfOrInside(after.presses.path, target))
                << "the press went to " << after.presses.path << ", not to " << target << where << InputTrace();
        }
    }
    void Press(WPARAM key) {
        PostMessageA(mWindow, WM_KEYDOWN, key, 1);
        PostMessageA(mWindow, WM_KEYUP, key, 0xC0000001);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            PostMessageA(mWindow, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
            Sleep(30);
        }
    }
    // A hasty double click on the centre of the named window: two clicks,
    // their presses kDoubleClickGap apart. The first must press the window;
    // the second, made on the screen the first one leaves, must be dropped
    // (its press and its release), whenever the next screen shows.
    void DoubleClick(const Tree& tree, const std::string& name) {
        const WindowLine* w = tree.Find(name);
        ASSERT_NE(nullptr, w) << "no window " << name << " on the screen";
        const POINT at = w->Centre();
        const std::string target = w->path;
        Tree before;
        ASSERT_NO_FATAL_FAILURE(PointTo(at.x, at.y, &before));
        for (int click = 0; click < 2; ++click) {
            if (click > 0) Sleep(kDoubleClickGap / 2);
            PostMessageA(mWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            Sleep(kDoubleClickGap / 2);
            PostMessageA(mWindow, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        }
        Tree after;
        ASSERT_NO_FATAL_FAILURE(Probe(&after));
        ASSERT_EQ(before.presses.count + 1, after.presses.count) << "presses taken by " << name << " clicked twice"
                                                                 << InputTrace();
        ASSERT_TRUE(IsSelfOrInside(after.presses.path, target))
            << "the first press went to " << after.presses.path << ", not to " << target << InputTrace();
        ASSERT_EQ(before.clicks.count + 1, after.clicks.count) << "buttons pressed by " << name << " clicked twice"
                                                               << InputTrace();
        ASSERT_EQ(before.dropped.count + 2, after.dropped.count)
            << "the second click on " << name << " was not dropped" << InputTrace();
    }

    // Clicks the centre of the named window that the last probe showed; the
    // press must reach that window.
    void ClickWindow(const Tree& tree, const std::string& name) {
        const WindowLine* w = tree.Find(name);
        ASSERT_NE(nullptr, w) << "no window " << name << " on the screen";
        const POINT centre = w->Centre();
        ASSERT_NO_FATAL_FAILURE(Click(centre.x, centre.y, w->path));
    }

    // Picks a radio button of the list with a click; true once it is
    // switched on.
    bool Pick(const std::string& name, Tree* tree) {
        const WindowLine* w = tree->Find(name);
        if (w == nullptr) return false;
        Click(w->Centre().x, w->Centre().y, w->path);
        if (::testing::Test::HasFatalFailure()) return false;
        return WaitFor(
            [&](const Tree& t) {
                const WindowLine* b = t.Find(name);
                return b && b->toggled == "1";
            },
            tree);
    }

    // The end of the program's input trace: the mouse events it made, the
    // windows that took them, the buttons' states and presses.
    std::string InputTrace() const {
        const std::string text = ReadText(UserFile(kInputTrace));
        size_t start = text.size();
        for (int lines = 0; start > 0 && lines <= kTraceLines; --start) {
            if (text[start - 1] == '\n') ++lines;
        }
        return "\n--- the game's input trace (" + UserFile(kInputTrace) + "), its end:\n" + text.substr(start);
    }

    // --- what the program shows ------------------------------------------

    // The game window's client area as the display shows it (the picture
    // presented, with the cursor drawn over it), read from outside.
    void ScreenShot(Picture* picture) {
        HDC window = GetDC(mWindow);
        ASSERT_NE(nullptr, window);
        HDC memory = CreateCompatibleDC(window);
        BITMAPINFO info;
        ZeroMemory(&info, sizeof(info));
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kScreenWidth;
        info.bmiHeader.biHeight = -kScreenHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = bitmap ? SelectObject(memory, bitmap) : nullptr;
        const bool copied = bitmap && BitBlt(memory, 0, 0, kScreenWidth, kScreenHeight, window, 0, 0, SRCCOPY);
        if (copied) {
            GdiFlush();
            picture->width = kScreenWidth;
            picture->height = kScreenHeight;
            const uint32_t* pixels = static_cast<const uint32_t*>(bits);
            picture->pixels.assign(pixels, pixels + size_t(kScreenWidth) * kScreenHeight);
            for (uint32_t& p : picture->pixels) p &= 0xFFFFFF;
        }
        if (previous) SelectObject(memory, previous);
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(mWindow, window);
        ASSERT_TRUE(copied) << "the window's picture could not be read";
    }

    // The screen and window tree after the next frame, once the game has
    // handled the input posted before the request.
    void Probe(Tree* tree, Picture* picture = nullptr) {
        ASSERT_TRUE(RequestProbe(tree)) << "no answer from the probe" << mLog;
        if (picture) {
            ASSERT_NO_FATAL_FAILURE(Shot("player_probe" + std::to_string(mShots.size() - 1) + ".bmp", picture));
        }
    }
    // Asks the probe for the tree; false when no answer came (the program
    // ended, or the time is up).
    bool RequestProbe(Tree* tree) {
        const std::string name = "player_probe" + std::to_string(mShots.size());
        mShots.push_back(name);
        const std::string answer = UserFile(name + ".txt");
        DeleteFileA(answer.c_str());
        if (!WriteText(UserFile(kRequest), name)) return false;
        if (!WaitForFile(answer, mGame, kStepTimeout)) return false;
        EXPECT_TRUE(ParseTree(ReadText(answer), tree)) << answer;
        return true;
    }

    // Probes until done(tree) holds; false when the time is up or the game
    // ended.
    bool WaitFor(const std::function<bool(const Tree&)>& done, Tree* tree, DWORD timeout = kStepTimeout) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < timeout;) {
            Probe(tree);
            if (::testing::Test::HasFatalFailure()) return false;
            if (done(*tree)) return true;
            if (!mGame.IsRunning()) return false;
            Sleep(150);
        }
        return false;
    }
    // As WaitFor, with the game's own shot of each probe.
    bool WaitForShot(const std::function<bool(const Tree&, const Picture&)>& done, Tree* tree, Picture* picture,
                     DWORD timeout = kStepTimeout) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < timeout;) {
            Probe(tree, picture);
            if (::testing::Test::HasFatalFailure()) return false;
            if (done(*tree, *picture)) return true;
            if (!mGame.IsRunning()) return false;
            Sleep(150);
        }
        return false;
    }
    // The window is in the top layer, shown and laid out (it has an extent).
    static bool IsReady(const Tree& tree, const std::string& name) {
        const WindowLine* w = tree.Find(name);
        return w && w->IsUnder(tree.top) && w->rect.right > w->rect.left && w->rect.bottom > w->rect.top;
    }
    bool WaitForWindow(const std::string& name, Tree* tree, DWORD timeout = kStepTimeout) {
        return WaitFor([&](const Tree& t) { return IsReady(t, name); }, tree, timeout);
    }
    // The top layer is the one the layout file made (a layer's name is its
    // file's).
    static bool IsScreen(const Tree& tree, const std::string& layout) {
        return tree.top.size() >= layout.size() &&
               tree.top.compare(tree.top.size() - layout.size(), layout.size(), layout) == 0;
    }
    // The screen laid out by the layout file is the top layer and whole:
    // every window the step reads or clicks is there and laid out.
    bool WaitForScreen(const std::string& layout, const std::vector<std::string>& windows, Tree* tree,
                       DWORD timeout = kStepTimeout) {
        return WaitFor(
            [&](const Tree& t) {
                if (!IsScreen(t, layout)) return false;
                for (const std::string& name : windows) {
                    if (!IsReady(t, name)) return false;
                }
                return true;
            },
            tree, timeout);
    }
    bool WaitForLabel(const std::string& name, const std::string& label, Tree* tree) {
        return WaitFor([&](const Tree& t) { return t.Label(name) == label; }, tree);
    }

    // What a player expects of every screen: each button of the top layer
    // is what a click at its centre reaches; each text shown fits its
    // window.
    void CheckScreen(const Tree& tree, const std::string& screen) {
        int buttons = 0;
        for (const WindowLine& w : tree.windows) {
            if (!w.shown) continue;
            if (w.IsButton() && w.IsUnder(tree.top) && w.rect.right > w.rect.left) {
                ++buttons;
                EXPECT_TRUE(IsSelfOrInside(w.topmost, w.path))
                    << screen << ": the button " << w.path << " (" << w.label << ") lies under " << w.topmost;
            }
            EXPECT_NE("0", w.fits) << screen << ": the text of " << w.path << " does not fit: \"" << w.label
                                   << "\"";
        }
        EXPECT_GT(buttons, 0) << screen << ": no button in the top layer " << tree.top;
    }

    // A dialog's window lies in the middle of the screen and wholly on it.
    void CheckCentred(const Tree& tree, const std::string& name) {
        const WindowLine* w = tree.Find(name);
        ASSERT_NE(nullptr, w) << name;
        EXPECT_LE(std::abs(w->rect.left - (kScreenWidth - w->rect.right)), 1) << name << " left and right";
        EXPECT_LE(std::abs(w->rect.top - (kScreenHeight - w->rect.bottom)), 1) << name << " above and below";
        EXPECT_GE(w->rect.left, 0);
        EXPECT_GE(w->rect.top, 0);
        EXPECT_LE(w->rect.right, kScreenWidth);
        EXPECT_LE(w->rect.bottom, kScreenHeight);
    }

    // After a dialog closed: the button that opened it is not drawn
    // pressed (the pointer still over it may show it hovered).
    void CheckNotPressed(const Tree& tree, const std::string& button) {
        const WindowLine* w = tree.Find(button);
        ASSERT_NE(nullptr, w) << button;
        EXPECT_NE(kPressedState, w->state) << "the button " << button << " after its dialog closed";
    }

    // The ledger page shown now: none of its windows (nor the page's frame)
    // reaches under the quest window or the button that leaves the screen.
    void CheckLedgerPage(const Tree& tree, const std::string& page) {
        std::vector<const WindowLine*> covers;
        for (const char* name : {"quest", "to_map", "to_port"}) {
            if (const WindowLine* w = tree.Find(name)) covers.push_back(w);
        }
        EXPECT_GE(covers.size(), 2u) << page << ": no quest window or no button to leave";
        int windows = 0;
        for (const WindowLine& w : tree.windows) {
            if (!w.shown || !w.IsUnder(tree.top) || w.path.find("/ledger/contents") == std::string::npos) continue;
            ++windows;
            for (const WindowLine* cover : covers) {
                EXPECT_FALSE(Overlap(w.rect, cover->rect))
                    << "the ledger's " << page << " page: " << w.path << " at " << Describe(w.rect) << " lies under "
                    << cover->name << " at " << Describe(cover->rect);
            }
        }
        EXPECT_GT(windows, 1) << page;
    }

    // The popup whose text says label, or null.
    static const WindowLine* PopupOf(const Tree& tree, const std::string& label) {
        for (const WindowLine& w : tree.windows) {
            if (!w.shown || w.type != "TPopupWindow") continue;
            for (const WindowLine& inner : tree.windows) {
                if (inner.shown && inner.label == label && inner.IsUnder(w.path + "/")) return &w;
            }
        }
        return nullptr;
    }

    // Closes the dialog whose window is named dialog with a key or a click
    // on its button; the layer below comes back.
    void CloseDialog(const std::string& dialog, const std::string& closer, WPARAM key, Tree* tree) {
        Tree now;
        ASSERT_NO_FATAL_FAILURE(Probe(&now));
        ASSERT_TRUE(now.InTop(dialog)) << dialog << " is not open";
        if (key) {
            Press(key);
        } else {
            ASSERT_NO_FATAL_FAILURE(ClickWindow(now, closer));
        }
        // The dialog's layer is gone: another layer is on top.
        const std::string layer = now.top;
        EXPECT_TRUE(WaitFor([&](const Tree& t) { return t.top != layer; }, tree))
            << (key ? "the key" : closer) << " did not close " << dialog << mLog;
    }

    void Start() {
        mScratch.reset(new ScratchGame(".", "player", WindowsPath(VELM_GAME_TEST_PROGRAM),
                                       WindowsPath(VELM_DEMO_ASSET_DIR)));
        ASSERT_TRUE(mScratch->IsReady());
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        ASSERT_TRUE(mGame.Start(mScratch->Program(), mScratch->Folder()));
        mLog = " (see " + UserFile("logfile.txt") + ")";
        for (DWORD start = GetTickCount(); !mWindow && GetTickCount() - start < kStartTimeout; Sleep(100)) {
            mWindow = mGame.MainWindow();
        }
        ASSERT_NE(nullptr, mWindow) << "no game window" << mLog;
    }

    static constexpr const char* kRequest = "probe-request.txt";
    static constexpr const char* kInputTrace = "inputtrace.txt";
    static constexpr int kTraceLines = 40;
    // A button's visual state while pressed, as the probe writes it.
    static constexpr const char* kPressedState = "1";
    static constexpr const char* kKeptFiles[] = {"prefs.dat", "hiscore.dat"};

    std::unique_ptr<ScratchGame> mScratch;
    GameProcess mGame;
    HWND mWindow = nullptr;
    std::string mLog;
    std::vector<std::string> mShots;
    std::vector<std::string> mKept;
};

TEST_F(PlayerProcessTest, ThePlayerPlaysTheDemoByMouseAndKeys) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Tree tree;

    // The main menu, without a player yet.
    ASSERT_TRUE(WaitForWindow("play", &tree, kStartTimeout)) << "no main menu" << mLog;
    CheckScreen(tree, "main menu");
    EXPECT_EQ(kNoPlayer, tree.Label("welcome"));

    // The high scores of a new installation: none yet, and says so. Escape
    // closes the submission dialog, Back the screen.
    ClickWindow(tree, "highscores");
    ASSERT_TRUE(WaitForWindow("back", &tree)) << "no high-score screen" << mLog;
    CheckScreen(tree, "high scores");
    CheckCentred(tree, "highscores");
    EXPECT_TRUE(tree.InTop("noscores")) << "an empty table says so";
    EXPECT_EQ(kNoScores, tree.Label("noscores"));
    if (tree.InTop("submit_medals")) {
        ClickWindow(tree, "submit_medals");
        ASSERT_TRUE(WaitForWindow("submitscore", &tree)) << "Medals opened no dialog" << mLog;
        CheckScreen(tree, "medals");
        CloseDialog("submitscore", "", VK_ESCAPE, &tree);
    }
    CloseDialog("highscores", "back", 0, &tree);
    CheckNotPressed(tree, "highscores");

    // Play without a player opens the profiles, as the menu asks.
    ClickWindow(tree, "play");
    ASSERT_TRUE(WaitForScreen("ui/profiles.lua", {"status", "close", "nameedit", "create"}, &tree))
        << "Play without a player" << mLog;
    CheckScreen(tree, "profiles");
    EXPECT_EQ(kNoPlayers, tree.Label("status"));

    // The pointer over the panel: a cursor shows, not an opaque box. The
    // same place without the pointer is the background it is drawn over.
    // (The cursor is drawn into the presented picture only: the window's
    // picture, not the probe's back buffer.)
    {
        Picture without, with;
        Tree ignored;
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        Sleep(500);
        ASSERT_NO_FATAL_FAILURE(Probe(&ignored));
        ASSERT_NO_FATAL_FAILURE(ScreenShot(&without));
        const WindowLine* close = tree.Find("close");
        ASSERT_NE(nullptr, close);
        // Above the Close button, inside the panel, where nothing else lies.
        const POINT at = {close->rect.left + 4, close->rect.top - kCursorSize - 8};
        MoveTo(at.x, at.y);
        Sleep(300);
        MoveTo(at.x, at.y);
        Sleep(300);
        ASSERT_NO_FATAL_FAILURE(Probe(&ignored));
        ASSERT_NO_FATAL_FAILURE(ScreenShot(&with));
        const RECT box = {at.x, at.y, at.x + kCursorSize, at.y + kCursorSize};
        const int changed = Changed(with, without, box);
        EXPECT_GT(changed, 20) << "no cursor at the pointer";
        EXPECT_LT(changed, kCursorSize * kCursorSize / 2) << "the cursor covers its whole square";
    }

    // A typed name and Create make the player, who becomes the current one.
    ClickWindow(tree, "nameedit");
    Sleep(200);
    Type(kPlayerName);
    ASSERT_TRUE(WaitForLabel("nameedit", kPlayerName, &tree)) << "typing into the name field" << mLog;
    ClickWindow(tree, "create");
    ASSERT_TRUE(WaitForLabel("user1", kPlayerName, &tree)) << "Create" << mLog;
    EXPECT_EQ(std::string(kCurrentPlayer) + kPlayerName, tree.Label("status"));
    CheckScreen(tree, "profiles with a player");

    // After Create the name field keeps the keys: the next names are typed
    // without a click on it. The player made last is the current one.
    for (const char* name : kOtherPlayers) {
        Type(name);
        ASSERT_TRUE(WaitForLabel("nameedit", name, &tree)) << "typing after Create reaches no name field" << mLog;
        ClickWindow(tree, "create");
        ASSERT_TRUE(WaitForLabel("status", kCurrentPlayer + std::string(name), &tree)) << "Create " << name << mLog;
    }
    // Names count without the blanks at their ends and whatever their case:
    // blanks alone are no name, "  ada " is Ada's. Neither makes a player.
    {
        const struct {
            const char* typed;
            const char* status;
        } refused[] = {{"   ", kNameEmpty}, {"  ada ", kNameInUse}};
        for (const auto& r : refused) {
            Type(std::string(20, '\b'));
            Type(r.typed);
            ASSERT_TRUE(WaitForLabel("nameedit", r.typed, &tree)) << mLog;
            ClickWindow(tree, "create");
            EXPECT_TRUE(WaitForLabel("status", r.status, &tree))
                << "the name \"" << r.typed << "\" was taken: " << tree.Label("status") << mLog;
            EXPECT_EQ(nullptr, tree.Find("user4")) << "a fourth player \"" << tree.Label("user4") << "\"";
        }
    }
    // Ada chosen again; deleting Bea, the third, leaves Ada the current
    // player and Zed in the list.
    ASSERT_TRUE(Pick("user1", &tree)) << "picking the first player" << mLog;
    ClickWindow(tree, "select");
    ASSERT_TRUE(WaitForLabel("status", kCurrentPlayer + std::string(kPlayerName), &tree)) << "Select" << mLog;
    ASSERT_TRUE(Pick("user3", &tree)) << "picking the third player" << mLog;
    ClickWindow(tree, "delete");
    ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Find("user3") == nullptr; }, &tree)) << "Delete" << mLog;
    EXPECT_EQ(kCurrentPlayer + std::string(kPlayerName), tree.Label("status")) << "deleting another player";
    EXPECT_EQ(kPlayerName, tree.Label("user1"));
    EXPECT_EQ(kOtherPlayers[0], tree.Label("user2"));

    // Escape closes the profiles; Play goes on to the map with a new game.
    CloseDialog("profiles", "", VK_ESCAPE, &tree);
    ASSERT_TRUE(WaitForWindow("map", &tree)) << "no map after the profiles" << mLog;
    ASSERT_TRUE(WaitForWindow("harbour", &tree)) << mLog;
    CheckScreen(tree, "map");
    EXPECT_EQ(kFirstDate, tree.Label("date"));
    ASSERT_TRUE(WaitForLabel("money", kStartMoney, &tree)) << "a new game's money" << mLog;

    // Escape on the map pauses the game; Enter presses Resume.
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitForWindow("pausedialog", &tree)) << "Escape on the map" << mLog;
    CheckScreen(tree, "pause");
    Press(VK_RETURN);
    ASSERT_TRUE(WaitFor([](const Tree& t) { return !t.InTop("pausedialog"); }, &tree))
        << "Enter on the pause dialog" << mLog;
    // Escape in the pause dialog resumes as well.
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitForWindow("pausedialog", &tree)) << "Escape on the map" << mLog;
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([](const Tree& t) { return !t.InTop("pausedialog"); }, &tree))
        << "Escape in the pause dialog" << mLog;

    // Main Menu in the pause dialog during a voyage: the menu comes back,
    // drawn, and answers the mouse (Play opens the map of a new game).
    ClickWindow(tree, "harbour");
    ASSERT_TRUE(WaitFor(AtSea, &tree)) << "the voyage's first week" << mLog;
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitForWindow("pausedialog", &tree)) << "Escape during the voyage" << mLog;
    ClickWindow(tree, "mainmenu");
    {
        Picture menu;
        EXPECT_TRUE(WaitForShot([](const Tree& t, const Picture& p) { return t.InTop("play") && MainMenuFaults(p).empty(); },
                                &tree, &menu))
            << "Main Menu during a voyage: top layer " << tree.top << mLog;
        for (const std::string& fault : MainMenuFaults(menu)) ADD_FAILURE() << "the menu after Main Menu: " << fault;
        ASSERT_TRUE(tree.InTop("play")) << mLog;
    }
    ClickWindow(tree, "play");
    ASSERT_TRUE(WaitForWindow("harbour", &tree)) << "Play after Main Menu" << mLog;
    EXPECT_EQ(kFirstDate, tree.Label("date"));

    // Back during a voyage ends it: Play and Back on the new map then lead
    // to the menu, and no harbour opens afterwards.
    ClickWindow(tree, "harbour");
    ASSERT_TRUE(WaitFor(AtSea, &tree)) << "the voyage's first week" << mLog;
    ClickWindow(tree, "back");
    ASSERT_TRUE(WaitForWindow("play", &tree)) << "Back during the voyage" << mLog;
    ClickWindow(tree, "play");
    ASSERT_TRUE(WaitForWindow("harbour", &tree)) << "Play after Back" << mLog;
    EXPECT_EQ(kFirstDate, tree.Label("date"));
    ClickWindow(tree, "back");
    ASSERT_TRUE(WaitForWindow("play", &tree)) << "Back on a new map after an abandoned voyage: " << tree.top << mLog;
    EXPECT_FALSE(WaitFor([](const Tree& t) { return !t.InTop("play"); }, &tree, kVoyageTime))
        << "the abandoned voyage came back: " << tree.top << " dated " << tree.Label("date") << mLog;
    ClickWindow(tree, "play");
    ASSERT_TRUE(WaitForWindow("harbour", &tree)) << "Play" << mLog;
    ASSERT_TRUE(WaitForLabel("money", kStartMoney, &tree)) << "a new game's money" << mLog;

    // The Harbour button sails the three weeks to the harbour. It is gone
    // while the ship sails: a second click there starts no second voyage.
    ClickWindow(tree, "harbour");
    {
        const WindowLine* harbour = tree.Find("harbour");
        ASSERT_NE(nullptr, harbour);
        const POINT again = harbour->Centre();
        ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Find("harbour") == nullptr; }, &tree))
            << "Harbour is still there while the ship sails" << mLog;
        Click(again.x, again.y);
    }
    ASSERT_TRUE(WaitForWindow("port", &tree, kVoyageTimeout)) << "the voyage did not reach the port" << mLog;
    CheckScreen(tree, "harbour");
    EXPECT_EQ(kHarbourDate, tree.Label("date")) << "three weeks at sea";
    for (const char* name : {"bakery_label", "market_label", "office_label"}) {
        const WindowLine* label = tree.Find(name);
        ASSERT_NE(nullptr, label) << name;
        const WindowLine* ledger = tree.Find("ledger");
        ASSERT_NE(nullptr, ledger);
        EXPECT_LE(label->rect.left + 40, ledger->rect.left) << name << " under the ledger";
    }
    long long money = AmountIn(tree.Label("money"));
    // The voyage made the player a trader: the badge shows a rank above the
    // first and the game's score.
    EXPECT_NE("Newcomer", tree.Label("rank"));
    EXPECT_NE("", tree.Label("score")) << "the ledger's score line at rank " << tree.Label("rank");

    // Each ledger page shows whole: the quest window and the button to the
    // map lie below it. The Works page stays open.
    for (const char* page : {"messages", "inventory", "factories"}) {
        ClickWindow(tree, std::string("btn_") + page);
        EXPECT_TRUE(WaitFor([&](const Tree& t) { return t.InTop(page); }, &tree)) << "the tab of " << page << mLog;
        CheckLedgerPage(tree, page);
    }

    // The pointer on the sea between the railing and the buttons: its popup
    // opens clear of the buttons, and the next move onto a button leaves the
    // sea, so the click there is the button's.
    MoveTo(kSea.x, kSea.y);
    {
        int step = 0;
        EXPECT_TRUE(WaitFor(
            [&](const Tree& t) {
                if (PopupOf(t, "The open sea")) return true;
                MoveTo(kSea.x + (++step % 2) * 2, kSea.y);
                return false;
            },
            &tree))
            << "no popup on the sea" << mLog;
        if (const WindowLine* sea = PopupOf(tree, "The open sea")) {
            for (const char* button : {"back", "dice", "crates"}) {
                const WindowLine* b = tree.Find(button);
                ASSERT_NE(nullptr, b) << button;
                EXPECT_FALSE(Overlap(sea->rect, b->rect))
                    << "the sea's popup at " << Describe(sea->rect) << " covers " << button;
            }
        }
    }

    // After each game the ledger shows the money and the score that goes
    // with it; the best game's standing is what the high-score table keeps.
    Standing best;
    const auto finished = [&](const std::string& game) {
        ASSERT_TRUE(WaitForLabel("money", Dollars(money), &tree))
            << game << ": the ledger's money " << tree.Label("money") << mLog;
        EXPECT_TRUE(WaitForLabel("score", ScoreLine(money), &tree))
            << game << ": the score line " << tree.Label("score") << " with the money " << Dollars(money) << mLog;
        const long long score = money > kStartAmount ? (money - kStartAmount) / kHarbourWeeks : 0;
        if (score > best.score) best = Standing{score, tree.Label("rank"), tree.Label("money")};
    };

    // One game of crates in the open dialog: the first pick takes the stake
    // from the ledger's money; each pick opens its crate on the screen and
    // pays what it holds into the money once.
    const auto playCrates = [&](const int (&picks)[3], bool firstGame) {
        EXPECT_EQ(kCrateOffer, tree.Label("winnings"));
        Picture closed;
        Sleep(500);
        ASSERT_NO_FATAL_FAILURE(Probe(&tree, &closed));
        if (firstGame) {
            // The ledger's money stays in sight above the crates: the picks
            // pay into it.
            const WindowLine* game = tree.Find("crategame");
            const WindowLine* shown = tree.Find("money");
            ASSERT_NE(nullptr, game);
            ASSERT_NE(nullptr, shown);
            EXPECT_FALSE(Overlap(game->rect, shown->rect))
                << "the crate game at " << Describe(game->rect) << " covers the money at " << Describe(shown->rect);
            EXPECT_GT(Count(closed, shown->rect, [](uint32_t c, int, int) { return IsLightText(c); }), 40)
                << "the money " << shown->label << " does not show beside the crate game";
        }
        long long winnings = 0;
        for (size_t i = 0; i < 3; ++i) {
            const std::string crate = "select_" + std::to_string(picks[i]);
            const std::string before = tree.Label("winnings");
            const WindowLine* button = tree.Find(crate);
            ASSERT_NE(nullptr, button) << crate;
            const RECT box = button->rect;
            const int area = (box.right - box.left) * (box.bottom - box.top);
            ClickWindow(tree, crate);
            Picture picked;
            EXPECT_TRUE(WaitForShot([&](const Tree&, const Picture& p) { return Changed(p, closed, box) > area / 5; },
                                    &tree, &picked))
                << crate << " did not open" << mLog;
            const long long now = AmountIn(tree.Label("winnings"));
            EXPECT_GE(now, winnings) << crate;
            if (i == 0) {
                EXPECT_NE(before, tree.Label("winnings")) << "the first pick shows no winnings";
            }
            winnings = now;
            EXPECT_TRUE(WaitForLabel("money", Dollars(money - kCrateStake + winnings), &tree))
                << crate << ": the ledger's money " << tree.Label("money") << " after the stake and winnings "
                << winnings << mLog;
            if (firstGame && i == 0) {
                // The first crate once more: nothing changes.
                ClickWindow(tree, crate);
                Sleep(1000);
                ASSERT_NO_FATAL_FAILURE(Probe(&tree));
                EXPECT_EQ(winnings, AmountIn(tree.Label("winnings"))) << "a second click on " << crate;
            }
            if (firstGame && i == 1) {
                // A far crate is still closed.
                const WindowLine* distant = tree.Find("select_" + std::to_string(kUntouchedCrate));
                ASSERT_NE(nullptr, distant);
                const RECT r = distant->rect;
                EXPECT_LT(Changed(picked, closed, r), (r.right - r.left) * (r.bottom - r.top) / 10)
                    << "crate " << kUntouchedCrate << " opened without a click";
            }
        }
        money += winnings - kCrateStake;
        ASSERT_NO_FATAL_FAILURE(finished("crates"));
    };
    // The Office building opens the crate game too.
    const auto openOffice = [&]() {
        Click(kOffice.x, kOffice.y);
        ASSERT_TRUE(WaitForWindow("crategame", &tree)) << "a click on the office" << mLog;
    };

    // The crates: the first pick takes the $1,000 stake; three picked
    // crates open and pay once each, the same crate twice counts once, into
    // the ledger's money.
    ClickWindow(tree, "crates");
    ASSERT_TRUE(WaitForWindow("crategame", &tree)) << "Crates opened no game" << mLog;
    CheckScreen(tree, "crates");
    CheckCentred(tree, "crategame");
    ASSERT_NO_FATAL_FAILURE(playCrates(kCratePicks, true));
    CloseDialog("crategame", "", VK_ESCAPE, &tree);
    CheckNotPressed(tree, "crates");

    // The Office's crate game offers the stake again when the money pays
    // it, else says so; opening it takes nothing. Back closes it.
    ASSERT_NO_FATAL_FAILURE(openOffice());
    EXPECT_EQ(money < kCrateStake ? kCrateRefused : kCrateOffer, tree.Label("winnings")) << Dollars(money);
    CloseDialog("crategame", "back", 0, &tree);
    EXPECT_EQ(Dollars(money), tree.Label("money")) << "opening the crate game";

    // The ledger's Stock page: the pralines in the hold (the
    // bakery's tray joins them below).
    ClickWindow(tree, "btn_inventory");
    ASSERT_TRUE(WaitForWindow("pralines", &tree)) << "the Stock tab" << mLog;
    const std::string stock = tree.Label("pralines");

    // The dice: Roll stakes $100 from the ledger's money and rolls the
    // player's first two dice; then the player bets (Raise stakes as much
    // again, Roll rolls on) and the other six roll; a win pays twice the
    // stake. Roll is gone while the dice roll: a second click there plays no
    // second game. A dialog plays one game.
    ClickWindow(tree, "dice");
    ASSERT_TRUE(WaitForWindow("dicegame", &tree)) << "Dice opened no game" << mLog;
    CheckScreen(tree, "dice");
    CheckCentred(tree, "dicegame");
    // Each row of dice says whose it is: the label next to its row, nearer
    // to it than to the other row.
    {
        const struct {
            const char* label;
            const char* says;
            int first, other;  // the first die of the row and of the other row
        } rows[] = {{"yourdice", "Your", 0, 4}, {"gamblerdice", "gambler", 4, 0}};
        const auto rowOf = [&](int first) {
            RECT r = {kScreenWidth, kScreenHeight, 0, 0};
            for (int d = first; d < first + 4; ++d) {
                const WindowLine* die = tree.Find("die_" + std::to_string(d));
                if (!die) continue;
                r.left = std::min(r.left, die->rect.left);
                r.top = std::min(r.top, die->rect.top);
                r.right = std::max(r.right, die->rect.right);
                r.bottom = std::max(r.bottom, die->rect.bottom);
            }
            return r;
        };
        const auto gap = [](const RECT& a, const RECT& b) {
            return std::max(0L, std::max(a.top - b.bottom, b.top - a.bottom));
        };
        for (const auto& row : rows) {
            const WindowLine* label = tree.Find(row.label);
            EXPECT_TRUE(label && label->IsUnder(tree.top)) << "no label " << row.label << " in the dice game";
            if (!label || !label->IsUnder(tree.top)) continue;
            EXPECT_NE(std::string::npos, label->label.find(row.says)) << row.label << ": " << label->label;
            const RECT own = rowOf(row.first), other = rowOf(row.other);
            EXPECT_LE(gap(label->rect, own), 8) << row.label << " at " << Describe(label->rect) << ", its row at "
                                                << Describe(own);
            EXPECT_LT(gap(label->rect, own), gap(label->rect, other)) << row.label;
            EXPECT_LT(label->rect.left, own.right);
            EXPECT_GT(label->rect.right, own.left);
        }
    }
    // The dice of a row roll: a shot of them while they roll differs from
    // an earlier one.
    const auto rowRolls = [&](int first) {
        RECT row = {kScreenWidth, kScreenHeight, 0, 0};
        for (int d = first; d < first + 4; ++d) {
            const WindowLine* die = tree.Find("die_" + std::to_string(d));
            ASSERT_NE(nullptr, die) << d;
            row.left = std::min(row.left, die->rect.left);
            row.top = std::min(row.top, die->rect.top);
            row.right = std::max(row.right, die->rect.right);
            row.bottom = std::max(row.bottom, die->rect.bottom);
        }
        Picture before, later;
        ASSERT_NO_FATAL_FAILURE(Probe(&tree, &before));
        EXPECT_TRUE(WaitForShot([&](const Tree&, const Picture& p) { return Changed(p, before, row) > 40; }, &tree,
                                &later, kSecondRollTime))
            << "the dice from die_" << first << " show the same faces while they roll" << mLog;
    };
    // Roll: the stake leaves the ledger's money while the first two dice
    // roll; then the bet is offered.
    const auto rollFirstTwo = [&]() {
        ClickWindow(tree, "roll");
        money -= kDiceStake;
        EXPECT_TRUE(WaitForLabel("money", Dollars(money), &tree)) << "the dice's stake" << mLog;
        ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Label("result").find("Your two dice") == 0; }, &tree))
            << "the bet after the first two dice: " << tree.Label("result") << mLog;
        ASSERT_TRUE(WaitForWindow("roll", &tree)) << "Roll for the bet" << mLog;
        // Every later game has the money for a raise.
        EXPECT_TRUE(tree.InTop("raise")) << "no raise offered with " << tree.Label("money");
    };
    // The result: a win pays twice the stake; the dialog offers no second
    // game.
    const auto result = [&](long long stake) {
        const std::string shown = tree.Label("result");
        ASSERT_NE(std::string::npos, shown.find("gambler")) << shown;
        if (shown.find("you win " + Dollars(2 * stake) + "!") != std::string::npos) {
            money += 2 * stake;
        } else {
            EXPECT_NE(std::string::npos, shown.find("you lose " + Dollars(stake) + ".")) << shown;
        }
        CheckScreen(tree, "dice rolled");
        EXPECT_FALSE(tree.InTop("roll")) << "Roll after the game";
        EXPECT_FALSE(tree.InTop("raise")) << "Raise after the game";
        ASSERT_NO_FATAL_FAILURE(finished("dice"));
    };

    // The first game: the player raises; the dice roll on to the result.
    // Roll and Raise are gone while they roll: a second click where Roll
    // was stakes nothing and plays no second game.
    EXPECT_EQ("Stake " + Dollars(kDiceStake) + ": press Roll to play.", tree.Label("result"));
    ASSERT_NO_FATAL_FAILURE(rollFirstTwo());
    {
        const WindowLine* roll = tree.Find("roll");
        ASSERT_NE(nullptr, roll);
        const POINT at = roll->Centre();
        ClickWindow(tree, "raise");
        money -= kDiceStake;
        EXPECT_TRUE(WaitForLabel("money", Dollars(money), &tree)) << "the raise" << mLog;
        EXPECT_TRUE(WaitFor([](const Tree& t) { return !t.InTop("roll") && !t.InTop("raise"); }, &tree))
            << "Roll or Raise is still there while the dice roll" << mLog;
        Click(at.x, at.y);
    }
    ASSERT_NO_FATAL_FAILURE(rowRolls(4));
    ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Label("result").find("gambler") != std::string::npos; }, &tree))
        << "Raise: " << tree.Label("result") << mLog;
    ASSERT_NO_FATAL_FAILURE(result(2 * kDiceStake));
    CloseDialog("dicegame", "back", 0, &tree);
    CheckNotPressed(tree, "dice");

    // The second game, in a dialog of its own, rolls for real too: the
    // faces change while the dice roll, and Stop settles them, the next
    // rolling die at each press: pressed as fast as the player can after
    // Roll (roll on), it brings the result before the six dice could have
    // settled by themselves.
    ClickWindow(tree, "dice");
    ASSERT_TRUE(WaitForWindow("dicegame", &tree)) << "Dice opened no second game" << mLog;
    ASSERT_NO_FATAL_FAILURE(rollFirstTwo());
    {
        const WindowLine* roll = tree.Find("roll");
        const WindowLine* stop = tree.Find("stop");
        ASSERT_TRUE(roll && stop);
        const POINT on = roll->Centre(), halt = stop->Centre();
        MoveTo(on.x, on.y);
        PostMessageA(mWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, on.y));
        Sleep(kClickPause);
        // Not before the game could start the roll: the press's release.
        const DWORD rolled = GetTickCount();
        PostMessageA(mWindow, WM_LBUTTONUP, 0, MAKELPARAM(on.x, on.y));
        ASSERT_NO_FATAL_FAILURE(rowRolls(4));
        MoveTo(halt.x, halt.y);
        for (int press = 0; press < 8; ++press) {
            PostMessageA(mWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(halt.x, halt.y));
            Sleep(40);
            PostMessageA(mWindow, WM_LBUTTONUP, 0, MAKELPARAM(halt.x, halt.y));
            Sleep(40);
        }
        ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Label("result").find("gambler") != std::string::npos; },
                            &tree))
            << "Stop: " << tree.Label("result") << mLog;
        EXPECT_LT(GetTickCount() - rolled, kSecondRollTime) << "Stop settled no die";
    }
    ASSERT_NO_FATAL_FAILURE(result(kDiceStake));
    CloseDialog("dicegame", "back", 0, &tree);

    // Escape while the dice roll ends the game and closes the dialog at
    // once: the game shows no result and pays nothing; the stake stays
    // taken.
    ClickWindow(tree, "dice");
    ASSERT_TRUE(WaitForWindow("dicegame", &tree)) << "Dice opened no game" << mLog;
    ClickWindow(tree, "roll");
    Press(VK_ESCAPE);
    {
        std::string shown;
        ASSERT_TRUE(WaitFor(
            [&](const Tree& t) {
                if (!t.InTop("dicegame")) return true;
                if (t.Label("result").find("gambler") != std::string::npos) shown = t.Label("result");
                return false;
            },
            &tree))
            << "Escape while the dice roll" << mLog;
        EXPECT_EQ("", shown) << "the game went on after Escape";
    }
    money -= kDiceStake;
    EXPECT_TRUE(WaitForLabel("money", Dollars(money), &tree)) << "Escape while the dice roll" << mLog;

    // The pointer rests on the market, then jumps onto the bakery in one
    // move (no move in between): on that move the market's popup closes and
    // its outline goes, and the bakery's popup opens, so a click right after
    // it is the bakery's.
    MoveTo(kMarket.x, kMarket.y);
    {
        int step = 0;
        ASSERT_TRUE(WaitFor(
            [&](const Tree& t) {
                if (PopupOf(t, "Market")) return true;
                MoveTo(kMarket.x + (++step % 2) * 2, kMarket.y);
                return false;
            },
            &tree))
            << "no popup on the market" << mLog;
    }
    MoveTo(kBakery.x, kBakery.y);
    EXPECT_TRUE(WaitFor([](const Tree& t) { return PopupOf(t, "Bakery") && !PopupOf(t, "Market"); }, &tree, 3000))
        << "after a jump from the market to the bakery: the market's popup "
        << (PopupOf(tree, "Market") ? "stays" : "closed") << ", the bakery's " << (PopupOf(tree, "Bakery") ? "opened" : "is missing")
        << mLog;
    {
        // The market's outline fades out once the pointer has left it; from
        // then on, over a pulse, no shot shows it beside the market's walls
        // (a market still hovered keeps pulsing).
        const auto outline = [](const Picture& picture) {
            int most = 0;
            for (const RECT& side : kBesideMarket) {
                most = std::max(most, Count(picture, side, [](uint32_t c, int, int) { return !Near(kPortSky, c, 24); }));
            }
            return most;
        };
        Picture picture;
        WaitForShot([&](const Tree&, const Picture& p) { return outline(p) < 40; }, &tree, &picture, 3000);
        int most = 0;
        for (int shot = 0; shot < 4; ++shot) {
            ASSERT_NO_FATAL_FAILURE(Probe(&tree, &picture));
            most = std::max(most, outline(picture));
            Sleep(400);
        }
        EXPECT_LT(most, 40) << "the market keeps its outline after the pointer jumped to the bakery";
    }

    // The bakery opens its dialog; Enter presses its default button, Buy,
    // which pays for a tray; Escape closes it. The tray joins the stock.
    Click(kBakery.x, kBakery.y);
    ASSERT_TRUE(WaitForWindow("bakery", &tree)) << "a click on the bakery" << mLog;
    CheckScreen(tree, "bakery");
    CheckCentred(tree, "bakery");
    Press(VK_RETURN);
    ASSERT_TRUE(WaitFor([](const Tree& t) { return !t.InTop("buy"); }, &tree)) << "Enter in the bakery" << mLog;
    CheckScreen(tree, "bakery after buying");
    money -= kTrayPrice;
    ASSERT_TRUE(WaitForLabel("money", Dollars(money), &tree)) << "the tray's price" << mLog;
    CloseDialog("bakery", "", VK_ESCAPE, &tree);
    EXPECT_TRUE(WaitFor([&](const Tree& t) { return AmountIn(t.Label("pralines")) > AmountIn(stock); }, &tree))
        << "Stock after buying a tray: " << tree.Label("pralines") << " (before: " << stock << ")" << mLog;

    // The Office's crates once more, while the money pays the stake: the
    // player plays them until it does not. Then the game says so as it
    // opens, and a pick opens nothing and takes nothing.
    for (int games = 0;; ++games) {
        ASSERT_LT(games, 8) << "the crates never ran out of money: " << Dollars(money);
        ASSERT_NO_FATAL_FAILURE(openOffice());
        if (money < kCrateStake) break;
        ASSERT_NO_FATAL_FAILURE(playCrates(kOfficePicks, false));
        CloseDialog("crategame", "back", 0, &tree);
    }
    EXPECT_EQ(kCrateRefused, tree.Label("winnings")) << Dollars(money);
    {
        const WindowLine* button = tree.Find("select_1");
        ASSERT_NE(nullptr, button);
        const RECT box = button->rect;
        Picture before, after;
        ASSERT_NO_FATAL_FAILURE(Probe(&tree, &before));
        ClickWindow(tree, "select_1");
        EXPECT_FALSE(WaitFor(
            [&](const Tree& t) { return t.Label("money") != Dollars(money) || t.Label("winnings") != kCrateRefused; },
            &tree, 2000))
            << "a pick without the stake: " << tree.Label("winnings") << ", " << tree.Label("money") << mLog;
        ASSERT_NO_FATAL_FAILURE(Probe(&tree, &after));
        EXPECT_LT(Changed(after, before, box), (box.right - box.left) * (box.bottom - box.top) / 10)
            << "a crate opened without the stake";
    }
    CloseDialog("crategame", "back", 0, &tree);

    // Back to the map by the ledger's button, and to the menu by Back. The
    // voyage ended at the harbour: no other harbour opens, the date stays.
    ClickWindow(tree, "to_map");
    ASSERT_TRUE(WaitFor([](const Tree& t) { return t.Find("port") == nullptr && t.InTop("map"); }, &tree))
        << "To map" << mLog;
    EXPECT_FALSE(WaitFor([](const Tree& t) { return !t.InTop("map") || t.Label("date") != kHarbourDate; }, &tree,
                         kVoyageTime))
        << "a second voyage: " << tree.top << " dated " << tree.Label("date") << mLog;
    ClickWindow(tree, "back");
    ASSERT_TRUE(WaitForWindow("play", &tree)) << "Back on the map" << mLog;
    EXPECT_EQ(std::string("Welcome, ") + kPlayerName + "!", tree.Label("welcome"));

    // The credits, page by page: every text fits; Escape ends them.
    ClickWindow(tree, "credits");
    ASSERT_TRUE(WaitForWindow("pages", &tree)) << "Credits" << mLog;
    std::set<std::string> headers;
    for (DWORD start = GetTickCount(); int(headers.size()) < kCreditPages && GetTickCount() - start < kStepTimeout;
         Sleep(400)) {
        ASSERT_NO_FATAL_FAILURE(Probe(&tree));
        CheckScreen(tree, "credits");
        for (const WindowLine& w : tree.windows) {
            if (w.shown && w.IsUnder(tree.top) && w.path.find("/pages/") != std::string::npos &&
                w.fits != "-") {
                headers.insert(w.label);
                break;
            }
        }
    }
    EXPECT_EQ(size_t(kCreditPages), headers.size()) << "credit pages seen";
    CloseDialog("credits", "", VK_ESCAPE, &tree);
    CheckNotPressed(tree, "credits");

    // High Scores opens on the table that holds the game's scores (the web
    // story game's): the player's best game, with its score and the rank
    // and money the ledger showed when it ended, three weeks at sea.
    ClickWindow(tree, "highscores");
    ASSERT_TRUE(WaitForWindow("next_mode", &tree)) << "no high-score screen" << mLog;
    EXPECT_EQ("Web Story Game", tree.Label("mode"));
    ASSERT_TRUE(tree.InTop("name1")) << "no entry on the table High Scores opens on (" << tree.Label("mode") << ")"
                                     << mLog;
    {
        const std::string entry = tree.Label("name1");
        EXPECT_EQ(0u, entry.find(kPlayerName)) << entry;
        EXPECT_NE(std::string::npos, entry.find("(" + best.rank + "): " + best.money + " in 3 weeks"))
            << entry << "; the ledger: " << best.rank << ", " << best.money;
        EXPECT_EQ(Dollars(best.score) + "/week", tree.Label("score1"));
        EXPECT_FALSE(tree.InTop("name2")) << "a second entry: " << tree.Label("name2");
    }
    CloseDialog("highscores", "back", 0, &tree);

    // A new game's voyage to the harbour, for a hasty player and one who
    // plays by keys. Each double click does one thing: its second click was
    // made on the screen the first one left, not on the button that lies in
    // its place on the next screen. Play twice opens one map (not the map's
    // Back).
    ASSERT_NO_FATAL_FAILURE(DoubleClick(tree, "play"));
    ASSERT_TRUE(WaitForScreen("ui/map.lua", {"harbour", "back", "to_port"}, &tree)) << "Play clicked twice" << mLog;
    ClickWindow(tree, "harbour");
    ASSERT_TRUE(WaitForScreen("ui/port.lua", {"port", "back", "to_map"}, &tree, kVoyageTimeout))
        << "the voyage of the new game" << mLog;
    // Escape in the harbour pauses the game: the pause dialog is on the
    // screen; Escape there resumes.
    {
        Picture harbour, paused;
        ASSERT_NO_FATAL_FAILURE(Probe(&tree, &harbour));
        Press(VK_ESCAPE);
        ASSERT_TRUE(WaitForShot([](const Tree& t, const Picture&) { return IsScreen(t, "ui/pausedialog.lua") && IsReady(t, "resume"); },
                                &tree, &paused))
            << "Escape in the harbour: top layer " << tree.top << mLog;
        CheckScreen(tree, "pause in the harbour");
        const WindowLine* panel = tree.Find("panel");
        ASSERT_NE(nullptr, panel);
        const RECT box = panel->rect;
        EXPECT_GT(Changed(paused, harbour, box), (box.right - box.left) * (box.bottom - box.top) / 2)
            << "the pause dialog's panel is not on the screen";
        Press(VK_ESCAPE);
        ASSERT_TRUE(WaitForScreen("ui/port.lua", {"port", "back", "to_map"}, &tree)) << "Escape in the pause dialog" << mLog;
    }
    // To map twice leaves the ship in the harbour's waters: the map's To
    // port, in the place of To map, sets no sail.
    const std::string date = tree.Label("date");
    ASSERT_NO_FATAL_FAILURE(DoubleClick(tree, "to_map"));
    ASSERT_TRUE(WaitForScreen("ui/map.lua", {"harbour", "back"}, &tree)) << "To map clicked twice" << mLog;
    EXPECT_EQ(date, tree.Label("date")) << "To map clicked twice";
    // Back twice in the harbour leaves the player on the map, in the game.
    ClickWindow(tree, "harbour");
    ASSERT_TRUE(WaitForScreen("ui/port.lua", {"port", "back"}, &tree, kVoyageTimeout)) << "the second voyage" << mLog;
    ASSERT_NO_FATAL_FAILURE(DoubleClick(tree, "back"));
    ASSERT_TRUE(WaitForScreen("ui/map.lua", {"harbour", "back"}, &tree)) << "Back clicked twice in the harbour" << mLog;
    ClickWindow(tree, "back");
    ASSERT_TRUE(WaitForScreen("ui/mainmenu.lua", {"quit"}, &tree)) << "Back on the map" << mLog;

    // Quit ends the program.
    ClickWindow(tree, "quit");
    EXPECT_EQ(0u, mGame.Wait(kExitTimeout)) << "Quit did not end the program" << mLog;
}

}  // namespace
