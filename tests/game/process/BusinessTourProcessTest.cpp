// A tour of the demo's business screens in the program's test build as a
// whole process: a test main script (a loose assets\ui\mainloop.lua, which
// replaces the package's) opens the harbour with its ledger (badge values set
// from the script; the factories page with its storage bars and its press,
// standing still and running; the news page) and the gambler's portrait, the
// dice game until all eight dice have settled, the crate game with three
// picks (each game takes its stake and logs the player's score), and the
// high-score screen, which opens on the local table of the web story mode,
// where the best of the scores must be found. The
// script records in business.txt what each screen reached (kesWriteToFile)
// and takes screenshots with TestShot; the test checks the record and the
// pictures.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/UserFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace gameprocess;

namespace {

// Generous bounds: they only keep a broken run from hanging.
const DWORD kRunTimeout = 180000;

// The ledger (game/assets/ui/ledger.lua) at the screen's right edge: the
// badge's four lines at its top, the factories page from y 120, the quest
// window shown from y 226, below the page.
const int kLedgerLeft = 312;
const RECT kBadge = {kLedgerLeft + 6, 0, kScreenWidth, 86};
const int kBadgeLines[] = {2, 24, 44, 64};
const int kQuestTop = 226;
// The factories page's storage bars (game/assets/ui/ledger_factories.lua):
// left, top, right, bottom in the panel at (312, 120), the level and the
// colour of that level (colorLoads from 1, filled no higher than full;
// colorFull above 0.75, colorMedium above 0.5, colorTrouble up to 0.5).
struct Bar {
    int left, top, right, bottom;
    float level;
    uint32_t colour;
};
const Bar kBars[] = {
    {10, 20, 24, 100, 1.2f, 0x33CC33},
    {30, 20, 44, 100, 0.8f, 0xE6CC1A},
    {50, 20, 64, 100, 0.3f, 0xCC1A1A},
    {120, 20, 134, 100, 0.6f, 0xE6801A},
};
const POINT kFactoryPanel = {kLedgerLeft, 120};

// The press (40 x 40) and its trays centred at (80, 40) of the panel; its
// praline (16 x 16) slides down to 9.6 above the panel's bottom (104) while
// the works run, and rests there, above the quest window, while they stand
// still. It shows between the press and its resting place.
const RECT kPress = {kFactoryPanel.x + 60, kFactoryPanel.y + 20, kFactoryPanel.x + 100, kFactoryPanel.y + 60};
const RECT kPralineGap = {kFactoryPanel.x + 64, kFactoryPanel.y + 60, kFactoryPanel.x + 96, kFactoryPanel.y + 86};
const int kProductionShots = 6;

// The pictures of tools/demo_screen_images.py.
const uint32_t kSkin = 0xE2BEA0;
const uint32_t kCoat = 0x284632;
const uint32_t kDieFace = 0xFAF4E2;
const uint32_t kCrateWood = 0xAA6E32;
const uint32_t kCrateDark = 0x6E4218;
const uint32_t kDevilRed = 0xC81414;
const uint32_t kPraline = 0x5A3214;
const uint32_t kTrayGrey = 0x9696A0;
// The portrait's mouth (120, 20, 20): bent up when pleased, down when not.
bool IsMouth(uint32_t c) { return Red(c) > 95 && Red(c) < 145 && Green(c) < 45 && Blue(c) < 45; }

// The gambler's portrait, 96 x 128 at its window's corner; the face an
// ellipse around (48, 46), the coat below y 84, the mouth's middle at x 48.
struct Portrait {
    int x, y;
};
const Portrait kHarbourGambler = {20, 0};
// The dice dialog (400 x 300, centred): the gambler at (240, 20), the
// player's dice 0-3 at (20 + 48 i, 190), the gambler's 4-7 at y 40, 40 x 40.
const POINT kDiceDialog = {40, 30};
const Portrait kDiceGambler = {kDiceDialog.x + 240, kDiceDialog.y + 20};
// The crate dialog (440 x 312, centred): crate n (1-25) on a 5 x 5 grid of
// 60 x 48 pictures from (40, 12), 76 and 54 apart.
const POINT kCrateDialog = {20, 24};
RECT CrateBox(int n) {
    const int column = (n - 1) % 5, row = (n - 1) / 5;
    const int left = kCrateDialog.x + 40 + column * 76, top = kCrateDialog.y + 12 + row * 54;
    return RECT{left, top, left + 60, top + 48};
}
const int kPicked[] = {3, 11, 19};
// The high-score screen (460 x 340, centred): row n's texts at y 70 + 22 n,
// 20 high, from x 10 to 420, in the panel's text colour.
const POINT kScoresDialog = {10, 10};
const RECT kScoreRow[] = {
    {kScoresDialog.x + 10, kScoresDialog.y + 92, kScoresDialog.x + 420, kScoresDialog.y + 112},
    {kScoresDialog.x + 10, kScoresDialog.y + 114, kScoresDialog.x + 420, kScoresDialog.y + 134},
};
const uint32_t kPanelText = 0x602818;
// The submission dialog (its 320 x 280 panel centred): its three text
// fields, 192 x 24 from x 112 of the panel, at y 60, 96 and 132; each lies
// in a box of the panel's border colour.
const POINT kSubmitPanel = {80, 40};
const int kSubmitFieldTops[] = {60, 96, 132};
const uint32_t kPanelBorder = 0x783C24;

// The test main script. Each screen is opened as its own modal window;
// business.txt gets "name=value" lines: "<screen>=ok" or the error the screen
// raised, and what the screen showed.
const char kBusinessScript[] =
    "local kProductionShots = 6  -- kProductionShots\n"
    "local lines = {}\n"
    "local function Note(name, value)\n"
    "  table.insert(lines, name .. '=' .. tostring(value))\n"
    "  kesWriteToFile('business.txt', table.concat(lines, '\\n') .. '\\n')\n"
    "end\n"
    "local function Open(file)\n"
    "  local id = PushModal(file)\n"
    "  local ok, err = pcall(ReadFile, file)\n"
    "  if ok then DoFitToChildren() end\n"
    "  return id, ok, err\n"
    "end\n"
    "local function Visit(name, file, run)\n"
    "  local id, ok, err = Open(file)\n"
    "  if ok then ok, err = run() end\n"
    "  TestClockHold(false)\n"
    "  Note(name, ok and 'ok' or err)\n"
    "  PopModal(id)\n"
    "  Pause(200)\n"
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
    "local function WaitFor(test, milliseconds)\n"
    "  local finish = GetTimer() + milliseconds\n"
    "  while not test() and GetTimer() < finish do Pause(50) end\n"
    "  return test()\n"
    "end\n"
    // The harbour: the ledger's badge runs to the values given, the
    // factories page shows its bars; the gambler is pleased.
    "local function Harbour()\n"
    "  UpdateBadge({ money = 12345, rank = 3, weeks = 5, days = 2, score = 4200 })\n"
    "  SetCharacterMood('gambler', 90)\n"
    "  local money = kesDollars(12345)\n"
    "  if not WaitFor(function() return GetLabel('money') == money end, 120000) then\n"
    "    return false, 'the money counter stopped at ' .. GetLabel('money')\n"
    "  end\n"
    "  Note('money', GetLabel('money'))\n"
    "  Note('money_expected', money)\n"
    "  Note('date', GetLabel('date'))\n"
    "  Note('date_expected', kesDate(5, 2))\n"
    "  Note('rank', GetLabel('rank'))\n"
    "  Note('score', GetLabel('score'))\n"
    "  Note('score_expected', kesScore(4200))\n"
    "  Pause(300)\n"
    "  TestShot('business_port')\n"
    "  Pause(500)\n"
    // The works run: the press's pralines slide down, its trays turn; shot
    // every 100 ms of the harbour's clock, so the shots span more than one
    // praline (500 ms at the press's rate).
    "  StartProductionAnim()\n"
    "  TestClockHold(true)\n"
    "  for i = 1, kProductionShots do RunClock(100) Shot('business_production' .. i) end\n"
    "  TestClockHold(false)\n"
    "  StopProductionAnim()\n"
    // The news tab's page in place of the factories.
    "  SetLedgerContents('messages')\n"
    "  Note('news_tab', tostring(GetButtonToggleState('btn_messages')))\n"
    "  Note('works_tab', tostring(GetButtonToggleState('btn_factories')))\n"
    "  Pause(300)\n"
    "  TestShot('business_news')\n"
    "  Pause(500)\n"
    "  return true\n"
    "end\n"
    // The score each finished game logs; the first best one stays in the
    // table (each player keeps the best entry only).
    "local best = nil\n"
    "local function Finished()\n"
    "  if not best or PlayerScore() > best.score then\n"
    "    best = { score = PlayerScore(), money = kesDollars(gMoney) }\n"
    "  end\n"
    "end\n"
    // One game of dice, as the dialog's "Roll" button plays it (pressed
    // twice: the roll, then the bet that rolls on): all eight dice settle.
    // The game's stake comes from the money.
    "local function Dice()\n"
    "  local before = gMoney\n"
    "  PlayDice()\n"
    "  Note('dice_staked', before - gMoney)\n"
    "  PlayDice()\n"
    "  Finished()\n"
    "  Note('dice_count', gDiceRollCount)\n"
    "  local player, gambler = PlayerTotal(), CharacterTotal()\n"
    "  Note('dice_player', player)\n"
    "  Note('dice_gambler', gambler)\n"
    "  Note('dice_result', GetLabel('result'))\n"
    "  Pause(300)\n"
    "  TestShot('business_dice')\n"
    "  Pause(500)\n"
    "  return true\n"
    "end\n"
    // The crate layout prepares the game with its stake of 1000, which the
    // first pick takes; three picks, then every crate is opened and the
    // score is logged.
    "local kPicks = { 3, 11, 19 }  -- kPicked\n"
    "local function Crates()\n"
    "  Note('crate_total', gCrateTotal)\n"
    "  Note('crate_outside', SelectPrize(0, false) .. ',' .. SelectPrize(26, false))\n"
    // The crates' clock stands still from here: each pick's coins 300 ms
    // into their burst, the reveal 2.5 s after the last pick.
    "  TestClockHold(true)\n"
    "  RunClock(300)\n"
    "  Shot('business_crates_closed')\n"
    "  local prizes = {}\n"
    "  for i = 1, table.getn(kPicks) do\n"
    "    local before = gCrateWinnings\n"
    "    PickCrate(kPicks[i])\n"
    "    table.insert(prizes, gCrateWinnings - before)\n"
    "    RunClock(300)\n"
    "    Shot('business_sparkle' .. i)\n"
    "    RunClock(300)\n"
    "  end\n"
    "  Note('crate_picks', gCratePicks)\n"
    "  Note('crate_prizes', table.concat(prizes, ','))\n"
    "  Note('crate_winnings', gCrateWinnings)\n"
    "  Note('crate_label', GetLabel('winnings'))\n"
    "  Note('crate_label_expected', 'Won: ' .. kesDollars(gCrateWinnings))\n"
    "  Finished()\n"
    "  RunClock(2500)\n"
    "  Shot('business_crates')\n"
    "  TestClockHold(false)\n"
    "  return true\n"
    "end\n"
    // The logged scores are kept in the web story mode's local table,
    // which the screen opens on: the player's best one.
    "local function HighScores()\n"
    "  Note('hs_mode', GetLabel('mode'))\n"
    "  Note('hs_expected', kesScore(best.score))\n"
    "  Note('hs_money', best.money)\n"
    "  local found = 0\n"
    "  for n = 1, 10 do\n"
    "    Note('hs_score' .. n, GetLabel('score' .. n))\n"
    "    Note('hs_name' .. n, GetLabel('name' .. n))\n"
    "    if found == 0 and GetLabel('score' .. n) == kesScore(best.score) then found = n end\n"
    "  end\n"
    "  Note('hs_found', found)\n"
    "  Pause(300)\n"
    "  TestShot('business_highscores')\n"
    "  Pause(500)\n"
    "  return true\n"
    "end\n"
    // The submission dialog the screen opens, filled from the globals the
    // screen sets before it opens it.
    "local function SubmitDialog()\n"
    "  Pause(300)\n"
    "  Note('submit_name', GetLabel('submit_name'))\n"
    "  Note('submit_username', GetLabel('submit_username'))\n"
    "  Note('submit_remember', tostring(GetButtonToggleState('remember')))\n"
    "  Note('submit_password_shown', GetLabel('submit_password') == 'pw' and 'yes' or 'no')\n"
    "  return true\n"
    "end\n"
    "return function()\n"
    "  Pause(500)\n"
    "  ResetLedger(0)\n"
    "  Visit('port', 'ui/port.lua', Harbour)\n"
    // A game three weeks out with money for both stakes.
    "  gMoney, gWeeksSailed, gVoyages = 2000, 3, 1\n"
    "  Visit('dice', 'ui/dice.lua', Dice)\n"
    "  Visit('crates', 'ui/crates.lua', Crates)\n"
    "  Visit('highscores', 'ui/highscores.lua', HighScores)\n"
    "  gName, gUsername, gPassword, gRemember = 'Ann', 'ann99', 'pw', true\n"
    "  Visit('submit', 'ui/submitscore.lua', SubmitDialog)\n"
    "  gPassword = nil\n"
    "  Note('end', 'reached')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

// The portrait's skin, coat and mouth where the window puts it. bend: the
// mouth's middle lies lower than its ends (> 0, pleased) or higher (< 0).
struct PortraitSeen {
    int skin = 0, coat = 0, mouth = 0;
    double bend = 0;
};
PortraitSeen SeePortrait(const Picture& picture, Portrait p) {
    PortraitSeen seen;
    seen.skin = Count(picture, RECT{p.x + 28, p.y + 20, p.x + 68, p.y + 56},
                      [](uint32_t c, int, int) { return Near(kSkin, c, kTolerance); });
    seen.coat = Count(picture, RECT{p.x + 30, p.y + 100, p.x + 66, p.y + 126},
                      [](uint32_t c, int, int) { return Near(kCoat, c, kTolerance); });
    const RECT mouth = {p.x + 30, p.y + 52, p.x + 66, p.y + 76};
    long middleY = 0, middle = 0, endsY = 0, ends = 0;
    seen.mouth = Count(picture, mouth, [&](uint32_t c, int x, int y) {
        if (!IsMouth(c)) return false;
        const int across = x - p.x - 48;
        if (across >= -3 && across <= 3) middleY += y, ++middle;
        if (across <= -10 || across >= 10) endsY += y, ++ends;
        return true;
    });
    if (middle > 0 && ends > 0) seen.bend = double(middleY) / middle - double(endsY) / ends;
    return seen;
}

// The pips of a die face: groups of touching dark pixels inside its border.
int CountPips(const Picture& picture, int left, int top) {
    const int size = 36;
    std::vector<int> dark(size * size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t c = picture.At(left + 2 + x, top + 2 + y);
            dark[y * size + x] = Red(c) < 80 && Green(c) < 80 && Blue(c) < 80;
        }
    }
    int pips = 0;
    std::vector<int> stack;
    for (int start = 0; start < size * size; ++start) {
        if (!dark[start]) continue;
        int area = 0;
        stack.push_back(start);
        dark[start] = 0;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            ++area;
            const int x = at % size, y = at / size;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= size || n[1] < 0 || n[1] >= size || !dark[n[1] * size + n[0]]) continue;
                dark[n[1] * size + n[0]] = 0;
                stack.push_back(n[1] * size + n[0]);
            }
        }
        if (area >= 12) ++pips;
    }
    return pips;
}

class BusinessTourProcessTest : public UserFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UserFolderTest::SetUp());
        for (const char* name : kFiles) DeleteUserFile(name);
    }

    // The logged score leaves the shared user folder with the run.
    void TearDown() override {
        if (!mUserFolder.empty()) DeleteUserFile("hiscore.dat");
    }

    // The local high-score table starts empty, so the score logged is the
    // player's only entry.
    static constexpr const char* kFiles[] = {"business.txt",       "business_port.bmp",
                                             "business_dice.bmp",  "business_crates.bmp",
                                             "business_crates_closed.bmp", "business_highscores.bmp",
                                             "business_news.bmp",         "business_sparkle1.bmp",
                                             "business_sparkle2.bmp",     "business_sparkle3.bmp",
                                             "business_production1.bmp",  "business_production2.bmp",
                                             "business_production3.bmp",  "business_production4.bmp",
                                             "business_production5.bmp",  "business_production6.bmp",
                                             "hiscore.dat"};
};

TEST_F(BusinessTourProcessTest, ScriptPlaysTheBusinessScreensAndTheirPicturesShowTheirContents) {
    ScratchGame scratch(".", "business", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kBusinessScript));
    // The pointer away from where the game's window can be.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    const std::string log = " (see " + UserFile("logfile.txt") + ")";
    EXPECT_EQ(0u, game.Wait(kRunTimeout)) << "the tour did not quit" << log;

    std::map<std::string, std::string> record = ReadRecord(UserFile("business.txt"));
    for (const char* screen : {"port", "dice", "crates", "highscores", "submit"}) {
        EXPECT_EQ("ok", record[screen]) << screen << log;
    }
    EXPECT_EQ("reached", record["end"]);

    // The badge shows what the script gave the ledger, in the game's forms.
    EXPECT_EQ("$12,345", record["money"]);
    EXPECT_EQ(record["money_expected"], record["money"]);
    EXPECT_EQ(record["date_expected"], record["date"]);
    EXPECT_FALSE(record["date"].empty());
    EXPECT_FALSE(record["rank"].empty());
    EXPECT_EQ(record["score_expected"], record["score"]);
    EXPECT_FALSE(record["score"].empty());

    // The dice: all eight settled; each side's total is that of four dice.
    EXPECT_EQ("8", record["dice_count"]);
    const int player = std::atoi(record["dice_player"].c_str());
    const int gambler = std::atoi(record["dice_gambler"].c_str());
    EXPECT_GE(player, 4);
    EXPECT_LE(player, 24);
    EXPECT_GE(gambler, 4);
    EXPECT_LE(gambler, 24);
    EXPECT_EQ("You " + record["dice_player"] + ", gambler " + record["dice_gambler"] +
                  (player > gambler ? ": you win $200!" : ": you lose $100."),
              record["dice_result"]);
    EXPECT_EQ("100", record["dice_staked"]) << "the dice's stake";

    // The crates: a stake of 1000 spreads 5,500 over the crates; crates
    // outside 1-25 hold nothing; three picks of the amounts a crate can hold.
    EXPECT_EQ("5500", record["crate_total"]);
    EXPECT_EQ("0,0", record["crate_outside"]);
    EXPECT_EQ("3", record["crate_picks"]);
    int winnings = 0;
    int picks = 0;
    std::istringstream prizes(record["crate_prizes"]);
    for (std::string prize; std::getline(prizes, prize, ',');) {
        const int amount = std::atoi(prize.c_str());
        EXPECT_TRUE(amount >= 0 && amount <= 5500 && amount % 100 == 0) << prize;
        winnings += amount;
        ++picks;
    }
    EXPECT_EQ(3, picks) << record["crate_prizes"];
    EXPECT_EQ(std::to_string(winnings), record["crate_winnings"]);
    EXPECT_EQ(record["crate_label_expected"], record["crate_label"]);

    // The high scores: the screen opens on the web story game's table, whose
    // only entry is the best score the games logged.
    // The submission dialog shows the name, the account and its remembering
    // (the password field holds the password it was given).
    EXPECT_EQ("Ann", record["submit_name"]);
    EXPECT_EQ("ann99", record["submit_username"]);
    EXPECT_EQ("true", record["submit_remember"]);
    EXPECT_EQ("yes", record["submit_password_shown"]);
    EXPECT_EQ("Web Story Game", record["hs_mode"]);
    EXPECT_EQ("1", record["hs_found"]) << "the logged score " << record["hs_expected"];
    EXPECT_EQ(record["hs_expected"], record["hs_score1"]);
    // The entry's data as the game that set it wrote it: three weeks at
    // sea, the player's money at the game's end.
    EXPECT_NE(std::string::npos, record["hs_name1"].find(": " + record["hs_money"] + " in 3 weeks"))
        << record["hs_name1"];
    EXPECT_EQ("", record["hs_score2"]) << "a second entry";

    // The high-score screen: the one row's texts, nothing in the second.
    Picture scores;
    ASSERT_NO_FATAL_FAILURE(Shot("business_highscores.bmp", &scores));
    auto panelText = [](uint32_t c, int, int) { return Near(kPanelText, c, 24); };
    EXPECT_GT(Count(scores, kScoreRow[0], panelText), 40) << "the first row";
    EXPECT_EQ(0, Count(scores, kScoreRow[1], panelText)) << "the second row";

    // The harbour: the factories page's bars in their level's colour from
    // their bottom up to their level (above the quest window),
    // and nothing of a bar's colour above its level.
    Picture port;
    ASSERT_NO_FATAL_FAILURE(Shot("business_port.bmp", &port));
    for (const Bar& bar : kBars) {
        const int left = kFactoryPanel.x + bar.left, right = kFactoryPanel.x + bar.right;
        const int bottom = std::min(kQuestTop, int(kFactoryPanel.y + bar.bottom));
        const int top = kFactoryPanel.y + bar.bottom - int((bar.bottom - bar.top) * std::min(bar.level, 1.0f));
        auto inColour = [&](uint32_t c, int, int) { return Near(bar.colour, c, kTolerance); };
        const RECT filled = {left + 1, top + 1, right - 1, bottom};
        const int area = (filled.right - filled.left) * (filled.bottom - filled.top);
        EXPECT_GT(Count(port, filled, inColour), area * 9 / 10) << "bar " << bar.level;
        const RECT above = {left, kFactoryPanel.y + bar.top, right, top - 1};
        EXPECT_EQ(0, Count(port, above, inColour)) << "above bar " << bar.level;
    }
    // The badge: light text on each of its four lines.
    auto light = [](uint32_t c, int, int) { return Red(c) > 200 && Green(c) > 190 && Blue(c) > 170; };
    for (int line : kBadgeLines) {
        EXPECT_GT(Count(port, RECT{kBadge.left, line, kBadge.right, line + 20}, light), 40)
            << "badge line at " << line;
    }
    // The works running: a praline between the press and its resting place
    // in some shots (none while they stand still), the trays turned.
    auto praline = [](uint32_t c, int, int) { return Near(kPraline, c, kTolerance); };
    EXPECT_EQ(0, Count(port, kPralineGap, praline)) << "a praline while the works stand still";
    int withPraline = 0;
    std::vector<std::vector<bool>> trays;
    for (int i = 1; i <= kProductionShots; ++i) {
        Picture production;
        ASSERT_NO_FATAL_FAILURE(Shot(("business_production" + std::to_string(i) + ".bmp").c_str(), &production));
        withPraline += Count(production, kPralineGap, praline) > 10;
        std::vector<bool> grey;
        Count(production, kPress, [&](uint32_t c, int, int) {
            grey.push_back(Near(kTrayGrey, c, kTolerance));
            return false;
        });
        trays.push_back(grey);
    }
    EXPECT_GT(withPraline, 0) << "no praline sliding down";
    EXPECT_LT(withPraline, kProductionShots) << "the praline stands still";
    EXPECT_NE(trays.end(), std::find_if(trays.begin(), trays.end(), [&](const std::vector<bool>& t) { return t != trays[0]; }))
        << "the trays never turned";

    // The news page in place of the factories: no bar left, its text shown.
    EXPECT_EQ("true", record["news_tab"]);
    EXPECT_EQ("false", record["works_tab"]);
    Picture news;
    ASSERT_NO_FATAL_FAILURE(Shot("business_news.bmp", &news));
    const RECT page = {kFactoryPanel.x, kFactoryPanel.y, kScreenWidth, kQuestTop};
    for (const Bar& bar : kBars) {
        EXPECT_EQ(0, Count(news, page, [&](uint32_t c, int, int) { return Near(bar.colour, c, kTolerance); }))
            << "bar " << bar.level << " on the news page";
    }
    EXPECT_GT(Count(news, page, light), 100) << "the news text";
    EXPECT_LT(Count(port, page, light), 20) << "light text on the factories page";

    // The submission dialog's fields show their boxes: the border colour in
    // the rows just above and below each field and in the columns beside it.
    Picture submit;
    ASSERT_NO_FATAL_FAILURE(Shot("submitscore.bmp", &submit));
    for (int top : kSubmitFieldTops) {
        const int left = kSubmitPanel.x + 112, right = left + 192;
        const int y = kSubmitPanel.y + top;
        auto border = [](uint32_t c, int, int) { return Near(kPanelBorder, c, kTolerance * 2); };
        const RECT edges[] = {{left, y - 3, right, y - 1},
                              {left, y + 25, right, y + 27},
                              {left - 5, y, left - 3, y + 24},
                              {right + 3, y, right + 5, y + 24}};
        for (const RECT& edge : edges) {
            const int area = (edge.right - edge.left) * (edge.bottom - edge.top);
            EXPECT_GT(Count(submit, edge, border), area * 9 / 10)
                << "the box of the field at y " << top << ", edge " << edge.left << "," << edge.top;
        }
    }

    // The gambler on the quay, pleased by the script.
    const PortraitSeen quay = SeePortrait(port, kHarbourGambler);
    EXPECT_GT(quay.skin, 40 * 36 * 9 / 10);
    EXPECT_GT(quay.coat, 36 * 26 * 9 / 10);
    EXPECT_GT(quay.mouth, 50);
    EXPECT_GT(quay.bend, 3.0) << "a pleased mouth";

    // The dice: each die shows the face its side's total counts.
    Picture dice;
    ASSERT_NO_FATAL_FAILURE(Shot("business_dice.bmp", &dice));
    int pips[2] = {0, 0};
    for (int d = 0; d < 8; ++d) {
        const int left = kDiceDialog.x + 20 + (d % 4) * 48, top = kDiceDialog.y + (d < 4 ? 190 : 40);
        const int face = Count(dice, RECT{left + 2, top + 2, left + 38, top + 38},
                               [](uint32_t c, int, int) { return Near(kDieFace, c, kTolerance); });
        EXPECT_GT(face, 36 * 36 / 2) << "die " << d;
        const int n = CountPips(dice, left, top);
        EXPECT_TRUE(n >= 1 && n <= 6) << "die " << d << " shows " << n << " pips";
        pips[d / 4] += n;
    }
    EXPECT_EQ(player, pips[0]) << "the player's dice";
    EXPECT_EQ(gambler, pips[1]) << "the gambler's dice";
    // The gambler minds the result: displeased when he lost.
    const PortraitSeen table = SeePortrait(dice, kDiceGambler);
    EXPECT_GT(table.skin, 40 * 36 * 9 / 10);
    EXPECT_GT(table.mouth, 50);
    if (player > gambler) {
        EXPECT_LT(table.bend, -3.0) << "a displeased mouth";
    } else {
        EXPECT_GT(table.bend, 3.0) << "a pleased mouth";
    }

    // The crates: 25 closed crates on the grid; after the picks and the
    // reveal every box has faded, leaving an amount or the devil.
    Picture closed, opened;
    ASSERT_NO_FATAL_FAILURE(Shot("business_crates_closed.bmp", &closed));
    ASSERT_NO_FATAL_FAILURE(Shot("business_crates.bmp", &opened));
    auto wood = [](uint32_t c, int, int) { return Near(kCrateWood, c, kTolerance) || Near(kCrateDark, c, kTolerance); };
    auto devil = [](uint32_t c, int, int) { return Near(kDevilRed, c, kTolerance); };
    auto amount = [](uint32_t c, int, int) {
        const bool black = Red(c) < 60 && Green(c) < 60 && Blue(c) < 60;
        const bool orange = Red(c) > 150 && Green(c) > 20 && Green(c) < 110 && Blue(c) < 60;
        return black || orange;
    };
    int devils = 0;
    for (int n = 1; n <= 25; ++n) {
        const RECT box = CrateBox(n);
        EXPECT_GT(Count(closed, box, wood), 60 * 48 * 9 / 10) << "closed crate " << n;
        EXPECT_EQ(0, Count(opened, box, wood)) << "opened crate " << n;
        // A devil a quarter of its size in crates revealed empty.
        const bool empty = Count(opened, box, devil) > 30;
        devils += empty;
        EXPECT_TRUE(empty || Count(opened, box, amount) > 15) << "crate " << n << " shows nothing";
    }
    EXPECT_LT(devils, 25);
    // Coins burst from a crate picked with money (added to the wood and the
    // panel they turn them green), from an empty one none.
    auto coin = [](uint32_t c, int, int) { return Green(c) > Red(c) + 15 && Green(c) > Blue(c) + 40; };
    EXPECT_EQ(0, Count(closed, RECT{0, 0, kScreenWidth, kScreenHeight}, coin)) << "green before any pick";
    std::istringstream picked(record["crate_prizes"]);
    for (size_t i = 0; i < sizeof kPicked / sizeof kPicked[0]; ++i) {
        const int n = kPicked[i];
        std::string prize;
        std::getline(picked, prize, ',');
        const RECT box = CrateBox(n);
        Picture sparkle;
        ASSERT_NO_FATAL_FAILURE(Shot(("business_sparkle" + std::to_string(i + 1) + ".bmp").c_str(), &sparkle));
        const int coins = Count(sparkle, RECT{box.left - 30, box.top - 40, box.right + 30, box.bottom + 40}, coin);
        if (std::atoi(prize.c_str()) > 0) {
            EXPECT_GT(coins, 5) << "coins from picked crate " << n;
        } else {
            EXPECT_EQ(0, coins) << "coins from the empty crate " << n;
        }
        if (std::atoi(prize.c_str()) == 0) {
            EXPECT_GT(Count(opened, box, devil), 100) << "the devil in picked crate " << n;
        } else {
            EXPECT_GT(Count(opened, box, [](uint32_t c, int, int) { return Red(c) < 60 && Green(c) < 60 && Blue(c) < 60; }),
                      15)
                << "the black amount of picked crate " << n;
        }
    }
}

}  // namespace
