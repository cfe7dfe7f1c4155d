// A tour of the demo's screens in the program's test build as a whole
// process: a test main script (a loose assets\ui\mainloop.lua, which replaces
// the package's) opens the real layouts one after the other - main menu, the
// menu's intro to its end, credits, map with a journey, harbour - records in
// tour.txt what each reached (kesWriteToFile) and takes screenshots with
// TestShot. Where a picture shows a moment of a screen's animations, the
// script holds that screen's clock and runs it on by the time the moment
// lies at (the test build's TestClockHold and TestClockRun), so the picture
// is the same on a busy machine as on an idle one. The test plays the
// player: Escape on the map and Enter on the pause dialog it opens, the
// pointer on the harbour's sea (its rollover) and on the bakery (its
// highlight), a click on the bakery; each once the program's probe shows
// the screen it acts on, and it tells the script (tour-go.txt) once the
// probe shows what its move opened. Then it checks the record and the
// pictures.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/UserFolderTest.h"
#include "tests/game/process/WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>
#include <sstream>

using namespace gameprocess;

namespace {

// Generous bounds: they only keep a broken run from hanging.
const DWORD kStartTimeout = 180000;
const DWORD kStepTimeout = 120000;
const DWORD kExitTimeout = 60000;

// The demo's pictures and the harbour's layout (tools/make_demo_images.py,
// game/assets/ui/port.lua): each building's picture centred on its position.
struct Building {
    const char* name;
    int x, y, width, height;
    uint32_t walls;
};
const Building kBuildings[] = {
    {"bakery", 60, 202, 80, 96, 0xC87850},
    {"market", 166, 210, 64, 80, 0xDCC878},
};
// (The office, at 262, 214, has walls of the market's colour family.)
const uint32_t kPortSky = 0x96C8F0;
// The ledger panel covers the right of the harbour and the map from x 312.
const int kLedgerLeft = 312;
// The sea's rollover: the sea between the railing and the buttons (y 300 to
// 318, left of the ledger); its popup opens 34 pixels above the pointer, here
// below the building names' box.
const POINT kSeaPoint = {120, 316};
// The sky left free by the gambler and his two buttons, the ledger and the
// cart (whose path points the port scales by 0.6 like the map's: it drives
// at y 157), where the fireworks burst.
const RECT kOpenSky = {190, 0, kLedgerLeft, 120};
// The waving flag on the quay (a sprite window playing an animation file):
// its red cloth inside this box, its frames changing.
const RECT kFlagBox = {102, 216, 130, 252};
const uint32_t kFlagRed = 0xDC1E28;
// Shots of the hovered bakery over one pulse of its highlight (1.3 s on the
// harbour's clock): one every 160 ms of that clock.
const int kHoverShots = 8;
// Beside the bakery's walls, left and right, above the flag: the highlight,
// up to 20 pixels larger than the building, covers up to 10 of these
// columns on each side.
const RECT kBesideBakery[] = {{8, 190, 20, 214}, {100, 190, 112, 214}};
// The buildings' names on the quay while the harbour opens.
const RECT kLabelBox = {30, 252, kLedgerLeft, 282};
const uint32_t kLabelText = 0x602818;
// Screenshots of the harbour every half second of its clock (fireworks
// launch at random places, many off the screen or behind the ledger).
const int kFireworkShots = 10;
// The journey the script sails: the map draws the route's points at 0.6
// times their values, so from (48, 168) to (228, 72).
const RECT kRouteBox = {30, 50, 250, 190};

// The test main script. Each screen is opened as its own modal window, left
// to run for a while and closed again; tour.txt gets one line per screen,
// "name=ok" or "name=" and the error the layout raised.
const char kTourScript[] =
    "local kHoverShots = 8\n"
    "local kFireworkShots = 10\n"
    "local lines = {}\n"
    "local function Note(line)\n"
    "  table.insert(lines, line)\n"
    "  kesWriteToFile('tour.txt', table.concat(lines, '\\n') .. '\\n')\n"
    "end\n"
// The held screen clock runs on by the time given, each of its animations
// taking every tick; a shot is waited for, so the clock stands still until
// the picture is written.
    "local function RunClock(milliseconds)\n"
    "  TestClockRun(milliseconds)\n"
    "  while TestClockBusy() do Pause(10) end\n"
    "end\n"
    "local function Shot(name)\n"
    "  TestShot(name)\n"
    "  while TestShotsPending() > 0 do Pause(10) end\n"
    "end\n"
// The test writes the step's name into tour-go.txt once the probe shows
// what the player's move opened.
    "local function WaitForTest(step)\n"
    "  local finish = GetTimer() + 120000\n"
    "  while kesReadFromFile('tour-go.txt') ~= step and GetTimer() < finish do Pause(50) end\n"
    "  return kesReadFromFile('tour-go.txt') == step\n"
    "end\n"
// The pause dialog the map opens on Escape (with the layouts' OpenDialog,
// defined anew each time a layout reads ui/widgets.lua): noted and shot once
// its layout is read, noted again when the player has resumed.
    "local function NoteResume(RunDialog)\n"
    "  return function(file)\n"
    "    local result = RunDialog(file)\n"
    "    if file == 'ui/pausedialog.lua' then gPauseClosed = true Note('resumed=ok') end\n"
    "    return result\n"
    "  end\n"
    "end\n"
    "local LoadLayout = ReadFile\n"
    "function ReadFile(file)\n"
    "  local result = LoadLayout(file)\n"
    "  if file == 'ui/widgets.lua' then OpenDialog = NoteResume(OpenDialog) end\n"
    "  if file == 'ui/pausedialog.lua' then Note('pause=shown') TestShot('tour_pause') end\n"
// The bakery's dialog, which the click on the bakery opens: noted and
// closed at once, so the tour goes on.
    "  if file == 'ui/bakery.lua' then Note('bakery=shown') CloseWindow() end\n"
    "  return result\n"
    "end\n"
    "local function Open(file)\n"
    "  local id = PushModal(file)\n"
    "  local ok, err = pcall(ReadFile, file)\n"
    "  if ok then DoFitToChildren() end\n"
    "  return id, ok, err\n"
    "end\n"
    "local function Visit(name, file, run)\n"
    "  local id, ok, err = Open(file)\n"
    "  if ok and run then ok, err = run() end\n"
    "  TestClockHold(false)\n"
    "  Note(name .. '=' .. (ok and 'ok' or tostring(err)))\n"
    "  PopModal(id)\n"
    "  Pause(200)\n"
    "end\n"
    "local function Sail()\n"
    "  Pause(300)\n"
    "  InitiateTravel({ { 80, 280 }, { 160, 160 }, { 280, 240 }, { 380, 120 }, weeks = 1 })\n"
    "  TravelOneWeek('ship')\n"
    "  local finish = GetTimer() + 120000\n"
    "  while StillTravelling() and GetTimer() < finish do WaitForMessage(100) end\n"
    "  if StillTravelling() then return false, 'still travelling' end\n"
    "  Shot('tour_map')\n"
    // The test presses Escape, then Enter on the pause dialog.
    "  Note('escape=wait')\n"
    "  finish = GetTimer() + 120000\n"
    "  while not gPauseClosed and GetTimer() < finish do WaitForMessage(100) end\n"
    "  if not gPauseClosed then return false, 'no pause dialog' end\n"
    "  return true\n"
    "end\n"
// The harbour's clock stands still from before its first frame on: the
// fireworks every half second of it, 5 s in all, by when the harbour has
// ended its opening (3.9 s: the buildings' names hidden, no pulse).
    "local function Harbour()\n"
    "  TestClockHold(true)\n"
    "  for i = 0, kFireworkShots - 1 do RunClock(500) Shot('tour_fireworks' .. i) end\n"
    // The test puts the pointer on the sea; the rollover's popup fades in.
    "  Note('sea=wait')\n"
    "  if not WaitForTest('sea') then return false, 'no pointer on the sea' end\n"
    "  RunClock(200)\n"
    "  Shot('tour_rollover')\n"
    "  Note('rollover=shot')\n"
    // The test puts the pointer on the bakery: its highlight pulses once
    // every 1.3 s of the harbour's clock, shot eight times over one pulse.
    "  if not WaitForTest('bakery') then return false, 'no pointer on the bakery' end\n"
    "  for i = 0, kHoverShots - 1 do Shot('tour_hover' .. i) RunClock(160) end\n"
    "  TestClockHold(false)\n"
    "  Note('hover=shot')\n"
    // ...and then clicks the bakery once.
    "  local finish = GetTimer() + 120000\n"
    "  while not gVisitedBuilding and GetTimer() < finish do WaitForMessage(100) end\n"
    "  Note('building=' .. tostring(gVisitedBuilding))\n"
    "  return true\n"
    "end\n"
// The menu's intro ends by queueing this command.
    "function MainMenuFinishIntro() gIntroEnded = true end\n"
    "local function Intro()\n"
    "  if not DoIntro then return false, 'no DoIntro' end\n"
    "  DoIntro()\n"
    "  local finish = GetTimer() + 120000\n"
    "  while not gIntroEnded and GetTimer() < finish do WaitForMessage(100) end\n"
    "  if not gIntroEnded then return false, 'the intro did not end' end\n"
    "  return true\n"
    "end\n"
// The credits' first page 1.5 s into their clock.
    "local function Credits()\n"
    "  TestClockHold(true)\n"
    "  RunClock(1500)\n"
    "  Shot('tour_credits')\n"
    "  return true\n"
    "end\n"
    "return function()\n"
    "  Pause(500)\n"
    "  Visit('menu', 'ui/mainmenu.lua', function() Pause(500) return true end)\n"
    "  Visit('intro', 'ui/mainmenu.lua', Intro)\n"
    "  Visit('credits', 'ui/credits.lua', Credits)\n"
    "  Visit('map', 'ui/map.lua', Sail)\n"
    "  Visit('port', 'ui/port.lua', Harbour)\n"
    "  Note('end')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

// Puts the pointer on a point of the game's client area and tells the window.
void MoveTo(HWND window, int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void PressKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// Waits until the record holds text, the game ended or the time is up.
bool WaitForRecord(const std::string& record, const char* text, const GameProcess& game, DWORD milliseconds) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(100)) {
        if (ReadText(record).find(text) != std::string::npos) return true;
        if (!game.IsRunning()) return false;
    }
    return false;
}

void Click(HWND window, int x, int y) {
    MoveTo(window, x, y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The trail dot (120, 20, 20), partly transparent over sea or land; nothing
// else on the map is that red (the buttons' red has more blue).
bool IsTrailRed(uint32_t c) {
    return Red(c) >= 80 && Green(c) < 60 && Blue(c) < 70 && Red(c) - Green(c) >= 50;
}

// The popups of the harbour: a panel holding the place's name.
const char kPopupClass[] = "TPopupWindow";

class TourProcessTest : public UserFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UserFolderTest::SetUp());
        for (const char* name : kFiles) DeleteUserFile(name);
        for (int i = 0; i < kFireworkShots; ++i) DeleteUserFile("tour_fireworks" + std::to_string(i) + ".bmp");
        for (int i = 0; i < kHoverShots; ++i) DeleteUserFile("tour_hover" + std::to_string(i) + ".bmp");
    }
    // The probe's answers stay after a failure, for a look at them.
    void TearDown() override {
        if (HasFailure()) return;
        for (int i = 0; i < mProbes; ++i) {
            DeleteUserFile("tour_probe" + std::to_string(i) + ".txt");
            DeleteUserFile("tour_probe" + std::to_string(i) + ".bmp");
        }
    }

    // Probes (answers "tour_probe<n>") until done holds for the tree; the
    // last tree in mTree. False when the game ended or the time is up.
    template <typename Done>
    bool WaitForTree(const GameProcess& game, Done done) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kStepTimeout;) {
            const std::string name = "tour_probe" + std::to_string(mProbes++);
            if (!ProbeWindowTree(mUserFolder, name, game, kStepTimeout, &mTree)) return false;
            mLastProbe = UserFile(name + ".txt");
            if (done(mTree)) return true;
        }
        return false;
    }
    // For a failure message: the top layer, where the game reads the
    // pointer and the file of the last answer.
    std::string LastTree() const {
        return " (top layer " + mTree.top + ", pointer at " + std::to_string(mTree.pointer.x) + "," +
               std::to_string(mTree.pointer.y) + ", tree in " + mLastProbe + ")";
    }
    // The player's word to the script: the step's name in tour-go.txt.
    void TellScript(const char* step) { ASSERT_TRUE(WriteText(UserFile("tour-go.txt"), step)); }

    static constexpr const char* kFiles[] = {"tour.txt",         "port.bmp",          "tour_map.bmp",  "tour_credits.bmp",
                                             "tour_rollover.bmp", "tour_pause.bmp",   "tour-go.txt"};
    WindowTree mTree;
    std::string mLastProbe;
    int mProbes = 0;
};

TEST_F(TourProcessTest, ScriptWalksTheDemoScreensAndTheirPicturesShowTheirContents) {
    ScratchGame scratch(".", "tour", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kTourScript));
    // The pointer away from where the game's window can be.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    const std::string log = " (see " + UserFile("logfile.txt") + ")";
    const std::string tour = UserFile("tour.txt");

    // After the journey: Escape on the map opens the pause dialog, Enter
    // presses its default button (Resume) once the dialog shows it.
    ASSERT_TRUE(WaitForRecord(tour, "escape=wait", game, kStartTimeout)) << "no journey" << log;
    HWND window = game.MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForTree(game, [](const WindowTree& t) { return t.FindShown("map") != nullptr; }))
        << "the map is not on the screen" << LastTree() << log;
    PressKey(window, VK_ESCAPE);
    ASSERT_TRUE(WaitForRecord(tour, "pause=shown", game, kStepTimeout)) << "Escape on the map" << LastTree() << log;
    ASSERT_TRUE(WaitForFile(UserFile("tour_pause.bmp"), game, kStepTimeout)) << log;
    ASSERT_TRUE(WaitForTree(game, [](const WindowTree& t) {
        const ProbedWindow* resume = t.FindShown("resume");
        return resume && resume->IsUnder(t.top);
    })) << "the pause dialog shows no Resume" << LastTree() << log;
    PressKey(window, VK_RETURN);
    ASSERT_TRUE(WaitForRecord(tour, "resumed=", game, kStepTimeout)) << "Enter on the pause dialog" << LastTree() << log;

    // The harbour, its clock held by the script: the pointer on the sea
    // opens the rollover's popup; on the bakery, the bakery's popup and its
    // highlight; then one click on the bakery.
    ASSERT_TRUE(WaitForRecord(tour, "sea=wait", game, kStepTimeout)) << "no harbour" << log;
    MoveTo(window, kSeaPoint.x, kSeaPoint.y);
    ASSERT_TRUE(WaitForTree(game, [](const WindowTree& t) { return t.HasShownLabelIn(kPopupClass, "The open sea"); }))
        << "no popup of the sea" << LastTree() << log;
    const WindowTree atSea = mTree;
    ASSERT_NO_FATAL_FAILURE(TellScript("sea"));
    ASSERT_TRUE(WaitForRecord(tour, "rollover=shot", game, kStepTimeout)) << log;
    MoveTo(window, kBuildings[0].x, kBuildings[0].y + 10);
    ASSERT_TRUE(WaitForTree(game, [](const WindowTree& t) {
        return t.HasShownLabelIn(kPopupClass, "Bakery") && !t.HasShownLabelIn(kPopupClass, "The open sea");
    })) << "no popup of the bakery" << LastTree() << log;
    ASSERT_NO_FATAL_FAILURE(TellScript("bakery"));
    ASSERT_TRUE(WaitForRecord(tour, "hover=shot", game, kStepTimeout)) << log;
    Click(window, kBuildings[0].x, kBuildings[0].y + 10);
    ASSERT_TRUE(WaitForRecord(tour, "building=", game, kStepTimeout)) << "the click on the bakery" << log;
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    EXPECT_EQ(0u, game.Wait(kExitTimeout)) << "the tour did not quit" << log;

    // The record: every screen reached and run without an error.
    std::map<std::string, std::string> record = ReadRecord(tour);
    for (const char* screen : {"menu", "intro", "credits", "map", "port", "resumed"}) {
        EXPECT_EQ("ok", record[screen]) << screen << log;
    }
    EXPECT_EQ("shown", record["pause"]);
    EXPECT_EQ("shot", record["rollover"]);
    EXPECT_EQ("shot", record["hover"]);
    EXPECT_EQ("bakery", record["building"]) << "the click on the bakery";
    EXPECT_EQ("shown", record["bakery"]) << "the bakery's dialog";
    EXPECT_TRUE(record.count("end"));

    // The harbour: each building's wall colour where the layout puts it.
    Picture port;
    ASSERT_NO_FATAL_FAILURE(Shot("port.bmp", &port));
    for (const Building& b : kBuildings) {
        const RECT own = {b.x - b.width / 2, b.y - b.height / 2, b.x + b.width / 2, b.y + b.height / 2};
        const int walls = Count(port, own, [&](uint32_t c, int, int) { return Near(b.walls, c, kTolerance); });
        EXPECT_GT(walls, b.width * b.height / 3) << b.name << " walls at its position";
        const int everywhere = Count(port, RECT{0, 0, kScreenWidth, kScreenHeight},
                                     [&](uint32_t c, int, int) { return Near(b.walls, c, kTolerance); });
        EXPECT_LT(everywhere - walls, b.width * b.height / 10) << b.name << " walls elsewhere";
    }

    // Fireworks: sparks in the open sky a few seconds after StartFireworks
    // (a firework waits up to a second, then burns for 1.1 s), none in the
    // first frame.
    auto notSky = [](uint32_t c, int, int) { return !Near(kPortSky, c, 24); };
    EXPECT_EQ(0, Count(port, kOpenSky, notSky)) << "the open sky of the first frame";
    int sparks = 0;
    // The flag: its cloth in every shot, the cloth's pixels as a pattern
    // that changes from frame to frame.
    auto cloth = [](uint32_t c, int, int) { return Near(kFlagRed, c, kTolerance); };
    std::set<std::vector<bool>> flagFrames;
    for (int i = 0; i < kFireworkShots; ++i) {
        Picture fireworks;
        ASSERT_NO_FATAL_FAILURE(Shot(("tour_fireworks" + std::to_string(i) + ".bmp").c_str(), &fireworks));
        sparks += Count(fireworks, kOpenSky, notSky);
        EXPECT_GT(Count(fireworks, kFlagBox, cloth), 150) << "the flag in shot " << i;
        std::vector<bool> pattern;
        Count(fireworks, kFlagBox, [&](uint32_t c, int x, int y) {
            pattern.push_back(cloth(c, x, y));
            return false;
        });
        flagFrames.insert(pattern);
    }
    EXPECT_GT(sparks, 20) << "firework sparks";
    EXPECT_GE(flagFrames.size(), 2u) << "the flag waves";

    // The buildings' names show on the quay while the harbour opens and are
    // gone seconds later: the harbour hides their window.
    auto label = [](uint32_t c, int, int) { return Near(kLabelText, c, 20); };
    EXPECT_GT(Count(port, kLabelBox, label), 60) << "building names in the first frame";
    const ProbedWindow* names = atSea.Find("buildinglabels");
    ASSERT_NE(nullptr, names) << "no window of the buildings' names";
    EXPECT_FALSE(names->shown) << "building names after their time";

    // The hovered bakery: its highlight reaches beside its walls on both
    // sides in at least one shot of the pulse; before the hover it does not.
    Picture before;
    ASSERT_NO_FATAL_FAILURE(Shot("tour_rollover.bmp", &before));
    // (The cart drives through the names' box; its outline comes close to
    // their colour in a few pixels.)
    EXPECT_LT(Count(before, kLabelBox, label), 20) << "building names drawn after their time";
    int widest = 0;
    for (int i = 0; i < kHoverShots; ++i) {
        Picture hovered;
        ASSERT_NO_FATAL_FAILURE(Shot(("tour_hover" + std::to_string(i) + ".bmp").c_str(), &hovered));
        int sides[2];
        for (int side = 0; side < 2; ++side) {
            sides[side] = Count(hovered, kBesideBakery[side],
                                [&](uint32_t c, int x, int y) { return !Near(before.At(x, y), c, 24); });
        }
        widest = std::max(widest, std::min(sides[0], sides[1]));
    }
    EXPECT_GT(widest, 60) << "the bakery's highlight beside its walls";
    for (const RECT& side : kBesideBakery) {
        EXPECT_EQ(0, Count(before, side, [](uint32_t c, int, int) { return !Near(kPortSky, c, 24); }))
            << "sky beside the bakery before the hover";
    }

    // The sea's rollover: its popup's dark panel above the pointer darkens
    // the strip of quay and sea, compared with a shot whose pointer is on the
    // bakery (no popup of the sea; the panel lies over quay, railing and sea
    // alike, so a count of dark pixels alone says little).
    Picture rolled, away;
    ASSERT_NO_FATAL_FAILURE(Shot("tour_rollover.bmp", &rolled));
    ASSERT_NO_FATAL_FAILURE(Shot("tour_hover0.bmp", &away));
    const RECT strip = {0, 250, kLedgerLeft, kScreenHeight};
    auto brightness = [](uint32_t c) { return int(Red(c)) + int(Green(c)) + int(Blue(c)); };
    EXPECT_GT(Count(rolled, strip,
                    [&](uint32_t c, int x, int y) { return brightness(c) + 60 < brightness(away.At(x, y)); }),
              1000)
        << "the sea's popup";

    // The map: trail dots along the route, from its start to its end.
    Picture map;
    ASSERT_NO_FATAL_FAILURE(Shot("tour_map.bmp", &map));
    int left = kScreenWidth, right = -1;
    const int onRoute = Count(map, kRouteBox, [&](uint32_t c, int x, int) {
        if (!IsTrailRed(c)) return false;
        left = std::min(left, x);
        right = std::max(right, x);
        return true;
    });
    EXPECT_GT(onRoute, 40) << "trail dot pixels";
    EXPECT_LT(left, 80);
    EXPECT_GT(right, 200);
    const int offRoute = Count(map, RECT{0, 0, kLedgerLeft, kScreenHeight},
                               [](uint32_t c, int, int) { return IsTrailRed(c); }) - onRoute;
    EXPECT_LT(offRoute, 5) << "trail dots away from the route";

    // The pause dialog's panel over the middle of the map.
    Picture paused;
    ASSERT_NO_FATAL_FAILURE(Shot("tour_pause.bmp", &paused));
    const RECT middle = {120, 60, 360, 300};
    const int changed = Count(paused, middle, [&](uint32_t c, int x, int y) { return !Near(map.At(x, y), c, 24); });
    EXPECT_GT(changed, (middle.right - middle.left) * (middle.bottom - middle.top) / 2) << "the pause dialog";

    // The credits: bright text over the dark menu background.
    Picture credits;
    ASSERT_NO_FATAL_FAILURE(Shot("tour_credits.bmp", &credits));
    const int text = Count(credits, RECT{20, 20, 460, 290},
                           [](uint32_t c, int, int) { return Red(c) > 200 && Green(c) > 180; });
    EXPECT_GT(text, 200) << "credit text pixels";
}

}  // namespace
