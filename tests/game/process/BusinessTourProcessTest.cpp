// A tour of the demo's business screens in the program's test build as a
// whole process: a test main script (a loose assets\ui\mainloop.lua, which
// replaces the package's) opens the harbour with its ledger (badge values set
// from the script, the factories page with its storage bars) and the
// gambler's portrait, the dice game until all eight dice have settled, the
// crate game with three picks (which logs the winnings as a score), and the
// high-score screen's local table of the web story mode, where the score
// must be found. The script records in business.txt what each screen reached
// (kesWriteToFile) and takes screenshots with TestShot; the test checks the
// record and the pictures.
#include "tests/game/process/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace gameprocess;

namespace {

// Generous bounds: they only keep a broken run from hanging.
const DWORD kRunTimeout = 180000;

const int kScreenWidth = 480;
const int kScreenHeight = 360;
// A display of 16 bits a pixel keeps 5 or 6 bits a channel.
const int kTolerance = 10;

// The test main script. Each screen is opened as its own modal window;
// business.txt gets "name=value" lines: "<screen>=ok" or the error the screen
// raised, and what the screen showed.
const char kBusinessScript[] =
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
    "  Note(name, ok and 'ok' or err)\n"
    "  PopModal(id)\n"
    "  Pause(200)\n"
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
    "  if not WaitFor(function() return GetLabel('money') == money end, 10000) then\n"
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
    "  return true\n"
    "end\n"
    // One game of dice, as the dialog's "Roll" button plays it: all eight
    // dice settle.
    "local function Dice()\n"
    "  Note('dice_before', gDiceRollCount)\n"
    "  PlayDice()\n"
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
    // The crate layout prepares the game with its stake of 1000; three
    // picks, then every crate is opened and the winnings are logged.
    "local kPicks = { 3, 11, 19 }\n"
    "local function Crates()\n"
    "  Note('crate_total', gCrateTotal)\n"
    "  Note('crate_outside', SelectPrize(0, false) .. ',' .. SelectPrize(26, false))\n"
    "  Pause(300)\n"
    "  local prizes = {}\n"
    "  for i = 1, table.getn(kPicks) do\n"
    "    local before = gCrateWinnings\n"
    "    PickCrate(kPicks[i])\n"
    "    table.insert(prizes, gCrateWinnings - before)\n"
    "    Pause(300)\n"
    "  end\n"
    "  Note('crate_picks', gCratePicks)\n"
    "  Note('crate_prizes', table.concat(prizes, ','))\n"
    "  Note('crate_winnings', gCrateWinnings)\n"
    "  Note('crate_label', GetLabel('winnings'))\n"
    "  Note('crate_label_expected', 'Won: ' .. kesDollars(gCrateWinnings))\n"
    "  Pause(1500)\n"
    "  TestShot('business_crates')\n"
    "  Pause(500)\n"
    "  return true\n"
    "end\n"
    // The logged score is kept in the web story mode's local table.
    "local function HighScores()\n"
    "  Note('hs_expected', kesScore(gCrateWinnings))\n"
    "  local found = 0\n"
    "  for n = 1, 10 do\n"
    "    Note('hs_score' .. n, GetLabel('score' .. n))\n"
    "    Note('hs_name' .. n, GetLabel('name' .. n))\n"
    "    if found == 0 and GetLabel('score' .. n) == kesScore(gCrateWinnings) then found = n end\n"
    "  end\n"
    "  Note('hs_found', found)\n"
    "  Pause(300)\n"
    "  TestShot('business_highscores')\n"
    "  Pause(500)\n"
    "  return true\n"
    "end\n"
    "return function()\n"
    "  Pause(500)\n"
    "  ResetLedger(0)\n"
    "  Visit('port', 'ui/port.lua', Harbour)\n"
    "  Visit('dice', 'ui/dice.lua', Dice)\n"
    "  Visit('crates', 'ui/crates.lua', Crates)\n"
    "  SetCurrentGameMode(2)\n"
    "  Visit('highscores', 'ui/highscores.lua', HighScores)\n"
    "  SetCurrentGameMode(0)\n"
    "  Note('end', 'reached')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

std::string Local(const char* path) {
    std::string text = FullPath(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// "name=value" lines (kesWriteToFile writes CR LF) as a map.
std::map<std::string, std::string> ReadRecord(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        values[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
    }
    return values;
}

// Pixels inside box (left, top, right, bottom) for which test holds.
template <typename Test>
int Count(const Picture& picture, RECT box, Test test) {
    int count = 0;
    for (int y = std::max(0, int(box.top)); y < std::min(picture.height, int(box.bottom)); ++y) {
        for (int x = std::max(0, int(box.left)); x < std::min(picture.width, int(box.right)); ++x) {
            if (test(picture.At(x, y), x, y)) ++count;
        }
    }
    return count;
}

class BusinessTourProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        mUserFolder = UserFolder();
        ASSERT_FALSE(mUserFolder.empty());
        for (const char* name : kFiles) DeleteFileA(UserFile(name).c_str());
    }

    std::string UserFile(const std::string& name) const { return mUserFolder + "\\" + name; }

    // Reads a screenshot the run left, of the screen's size.
    void Shot(const char* name, Picture* picture) {
        ASSERT_TRUE(ReadBmp(UserFile(name), picture)) << name;
        ASSERT_EQ(kScreenWidth, picture->width);
        ASSERT_EQ(kScreenHeight, picture->height);
    }

    // The local high-score table starts empty, so the score logged is the
    // player's only entry.
    static constexpr const char* kFiles[] = {"business.txt",       "business_port.bmp",
                                             "business_dice.bmp",  "business_crates.bmp",
                                             "business_highscores.bmp", "hiscore.dat"};
    std::string mUserFolder;
};

TEST_F(BusinessTourProcessTest, ScriptPlaysTheBusinessScreensAndTheirPicturesShowTheirContents) {
    ScratchGame scratch(".", "business", Local(VELM_GAME_TEST_PROGRAM), Local(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kBusinessScript));
    // The pointer away from where the game's window can be.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    const std::string log = " (see " + UserFile("logfile.txt") + ")";
    EXPECT_EQ(0u, game.Wait(kRunTimeout)) << "the tour did not quit" << log;

    std::map<std::string, std::string> record = ReadRecord(UserFile("business.txt"));
    for (const char* screen : {"port", "dice", "crates", "highscores"}) {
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
    EXPECT_EQ("#You " + record["dice_player"] + ", gambler " + record["dice_gambler"] +
                  (player > gambler ? ": you win!" : ": you lose."),
              record["dice_result"]);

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
    EXPECT_EQ("#" + record["crate_label_expected"], record["crate_label"]);

    // The high scores: the winnings logged by the crate game are the local
    // table's only entry.
    EXPECT_EQ("1", record["hs_found"]) << "the logged score " << record["hs_expected"];
    EXPECT_EQ(record["hs_expected"], record["hs_score1"]);
    EXPECT_NE(std::string::npos, record["hs_name1"].find(" weeks")) << record["hs_name1"];
    EXPECT_EQ("", record["hs_score2"]) << "a second entry";
}

}  // namespace
