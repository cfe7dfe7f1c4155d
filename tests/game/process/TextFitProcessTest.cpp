// Every shipped text fits its window: the program's test build opens each of
// the demo's layouts in turn (a loose test main script in place of the
// package's), sets the longest texts the screens' scripts put into their
// text windows, and asks the program's probe (tests/game/program/
// TestShot.cpp) for its window tree after each step. The probe lays the
// texts out with the real fonts; the test fails on every text window whose
// glyphs reach outside it or outside a parent, in the one language the demo
// ships.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/UserFolderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace gameprocess;

namespace {

// Generous bounds: they only keep a broken run from hanging.
const DWORD kRunTimeout = 300000;

// The steps the script takes; each is answered by one probe "fit_<step>".
const char* const kSteps[] = {"mainmenu",  "profiles",   "profiles_current", "profiles_nameinuse",
                              "profiles_full", "profiles_nameempty", "credits", "highscores", "highscores_long",
                              "submitscore", "map",       "map_messages",     "map_inventory",
                              "port",        "dice",      "dice_bet",         "dice_result",      "crates",
                              "crates_won",  "bakery",    "bakery_note",      "pausedialog"};

// The texts the steps set: step, text window. Each must show in that step's
// window tree in the window of that whole name.
const struct {
    const char* step;
    const char* window;
} kLabelsSet[] = {{"profiles_current", "status"}, {"profiles_nameinuse", "status"}, {"profiles_full", "status"},
                  {"profiles_nameempty", "status"}, {"highscores_long", "mode"}, {"highscores_long", "name1"},
                  {"highscores_long", "score1"}, {"dice_bet", "result"}, {"dice_result", "result"}, {"crates_won", "winnings"},
                  {"bakery_note", "bakerynote"}};

// The test main script. Open(file) runs a layout in a modal layer of its
// own; Probe(step) asks for the window tree and waits for the answer; the
// record fit.txt gets "<step>=ok", or the layout's error, and for each text
// the step set with Label "label.<step>.<window>=<text>".
const char kFitScript[] =
    "local lines = {}\n"
    "local function Note(line)\n"
    "  table.insert(lines, line)\n"
    "  kesWriteToFile('fit.txt', table.concat(lines, '\\n') .. '\\n')\n"
    "end\n"
    "local labels = {}\n"
    "local function Label(window, text)\n"
    "  SetLabel(window, text)\n"
    "  table.insert(labels, { window, text })\n"
    "end\n"
    "local function Probe(step)\n"
    "  local name = 'fit_' .. step\n"
    "  kesWriteToFile('probe-request.txt', name)\n"
    "  local finish = GetTimer() + 60000\n"
    "  while kesReadFromFile(name .. '.txt') == '' and GetTimer() < finish do WaitForMessage(50) end\n"
    "  Note(step .. '=' .. (kesReadFromFile(name .. '.txt') ~= '' and 'ok' or 'no answer'))\n"
    "  for i = 1, table.getn(labels) do Note('label.' .. step .. '.' .. labels[i][1] .. '=' .. labels[i][2]) end\n"
    "  labels = {}\n"
    "end\n"
    // Opens the layout, runs the steps (name, function setting its texts;
    // nil for the layout as it opens), probing after each.
    "local function Visit(file, steps)\n"
    "  local id = PushModal(file)\n"
    "  local ok, err = pcall(ReadFile, file)\n"
    "  if not ok then Note(steps[1][1] .. '=' .. tostring(err)) PopModal(id) return end\n"
    "  DoFitToChildren()\n"
    "  Pause(300)\n"
    "  for i = 1, table.getn(steps) do\n"
    "    if steps[i][2] then steps[i][2]() end\n"
    "    Probe(steps[i][1])\n"
    "  end\n"
    "  PopModal(id)\n"
    "  Pause(100)\n"
    "end\n"
    // The longest player name the profiles take (16 characters).
    "local kLongName = 'WWWWWWWWWWWWWWWW'\n"
    "local function Status(label, a1)\n"
    "  return function() Label('status', GetString(label, a1)) end\n"
    "end\n"
    "return function()\n"
    "  Pause(500)\n"
    "  Visit('ui/mainmenu.lua', { { 'mainmenu' } })\n"
    "  Visit('ui/profiles.lua', { { 'profiles' },\n"
    "    { 'profiles_current', Status('profiles_current', kLongName) },\n"
    "    { 'profiles_nameinuse', Status('profiles_nameinuse') },\n"
    "    { 'profiles_full', Status('profiles_full') },\n"
    "    { 'profiles_nameempty', Status('profiles_nameempty') } })\n"
    "  Visit('ui/credits.lua', { { 'credits' } })\n"
    // The longest mode name, and a row of a long name with the longest rank,
    // five-figure money and two-figure weeks, as the screen writes it.
    "  Visit('ui/highscores.lua', { { 'highscores' }, { 'highscores_long', function()\n"
    "    Label('mode', GetString('web_mode'))\n"
    "    Label('name1', GetString('formatServerData', 'Victoria', GetString('rank_5'), kesDollars(99999), '52'))\n"
    "    Label('score1', kesScore(99999))\n"
    "  end } })\n"
    "  Visit('ui/submitscore.lua', { { 'submitscore' } })\n"
    "  Visit('ui/map.lua', { { 'map' },\n"
    "    { 'map_messages', function() SetLedgerContents('messages') end },\n"
    "    { 'map_inventory', function() SetLedgerContents('inventory') end } })\n"
    "  Visit('ui/port.lua', { { 'port' } })\n"
    // The dice's longest bet and result (a raised stake won twice), the
    // crates' largest winnings (three of the largest crates of the stake of
    // 1000).
    "  Visit('ui/dice.lua', { { 'dice' }, { 'dice_bet', function()\n"
    "    Label('result', 'Your two dice: 12. Raise the stake by ' .. kesDollars(100) .. ', or roll on.') end },\n"
    "    { 'dice_result', function()\n"
    "    Label('result', 'You 24, gambler 23: you win ' .. kesDollars(400) .. '!') end } })\n"
    "  Visit('ui/crates.lua', { { 'crates' }, { 'crates_won', function()\n"
    "    Label('winnings', 'Won: ' .. kesDollars(1200)) end } })\n"
    "  Visit('ui/bakery.lua', { { 'bakery' }, { 'bakery_note', function()\n"
    "    Label('bakerynote', 'A tray of pralines is yours. Trays bought: 99') end } })\n"
    "  Visit('ui/pausedialog.lua', { { 'pausedialog' } })\n"
    "  Note('end=ok')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

class TextFitProcessTest : public UserFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UserFolderTest::SetUp());
        DeleteUserFile("fit.txt");
        DeleteUserFile("probe-request.txt");
        for (const char* step : kSteps) DeleteProbe(step);
    }
    void TearDown() override {
        if (HasFailure()) return;  // the answers stay for a look at them
        DeleteUserFile("fit.txt");
        for (const char* step : kSteps) DeleteProbe(step);
    }
    void DeleteProbe(const std::string& step) const {
        DeleteUserFile("fit_" + step + ".txt");
        DeleteUserFile("fit_" + step + ".bmp");
    }
};

TEST_F(TextFitProcessTest, EveryLayoutsTextsFitTheirWindows) {
    ScratchGame scratch(".", "fit", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kFitScript));
    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    const std::string log = " (see " + UserFile("logfile.txt") + ")";
    EXPECT_EQ(0u, game.Wait(kRunTimeout)) << "the run did not end" << log;

    std::map<std::string, std::string> record = ReadRecord(UserFile("fit.txt"));
    EXPECT_EQ("ok", record["end"]) << log;
    for (const char* step : kSteps) {
        SCOPED_TRACE(step);
        EXPECT_EQ("ok", record[step]) << log;
        // The tree: "top" first, then path, class, rectangle (4), shown,
        // topmost, state, toggled, fits, label.
        std::istringstream lines(ReadText(UserFile(std::string("fit_") + step + ".txt")));
        int texts = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
            if (fields.size() < 11 || fields[10] == "-") continue;
            ++texts;
            const std::string label = fields.size() > 11 ? fields[11] : std::string();
            EXPECT_EQ("1", fields[10]) << "the text of " << fields[0] << " does not fit: \"" << label << "\"";
        }
        EXPECT_GT(texts, 0) << "no text windows";
    }
    // Each text a step set is in that step's tree, in the window it was set
    // in: a step whose window is missing or renamed measures nothing.
    for (const auto& set : kLabelsSet) {
        SCOPED_TRACE(std::string(set.step) + " " + set.window);
        const auto text = record.find(std::string("label.") + set.step + "." + set.window);
        ASSERT_NE(record.end(), text) << "the step set no such label";
        EXPECT_FALSE(text->second.empty());
        std::istringstream lines(ReadText(UserFile(std::string("fit_") + set.step + ".txt")));
        std::vector<std::string> shown;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
            if (fields.size() < 12) continue;
            const size_t slash = fields[0].rfind('/');
            const std::string name = slash == std::string::npos ? fields[0] : fields[0].substr(slash + 1);
            if (name == set.window) shown.push_back(fields[11]);
        }
        ASSERT_EQ(1u, shown.size()) << "windows named " << set.window << " in the tree";
        EXPECT_EQ(text->second, shown[0]);
    }
}

}  // namespace
