// The demo asset folder as the program reads it: the test runs in the folder
// that holds "assets" (the game's build folder), starts the file layer the
// way the framework does, and reads every entry with the framework's own
// readers: string table, workbooks (plain and ZXML), precompiled scripts,
// PNG pictures, Ogg Vorbis sounds and vector fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/audio/TSoundData.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TStringTable.h"
#include "framework/core/files/TXmlNode.h"
#include "framework/graphics/ImageLoaders.h"
#include "framework/graphics/TVecFont.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"

namespace {

// The scripts of the package, by package name (sources in game/assets).
const char* const kScripts[] = {"ui/mainloop.lua", "ui/mainmenu.lua", "ui/profiles.lua",
                                "ui/pausedialog.lua", "ui/widgets.lua", "dev/dev.lua"};
const char* const kWorkbooks[] = {"characters/character_strings.xml", "item/item_strings.xml",
                                  "ports/port_strings.xml", "quests/quest_strings.xml"};

class DemoAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileSystem();
        InitFileSystem();
        ASSERT_TRUE(FileExists("strings.xml")) << "no assets/velmora.qvp below the working folder";
    }
    void TearDown() override { ResetFileSystem(); }

    static std::string ReadAll(const char* name) {
        TFile file;
        if (!file.Open(name, 0)) return std::string();
        std::string bytes(static_cast<size_t>(file.Length()), '\0');
        int32_t n = file.Read(&bytes[0], static_cast<int32_t>(bytes.size()));
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }

    static std::string SourceText(const std::string& relative) {
        std::ifstream in(std::string(VELM_TEST_SOURCE_DIR) + "/game/assets/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// label -> text of one game workbook, read as the game's string table does:
// Workbook, Worksheet, Table, then the first two cells of every row.
std::map<std::string, std::string> ReadWorkbook(const char* name) {
    std::map<std::string, std::string> rows;
    TXmlNode document;
    if (!document.LoadFromFile(name)) return rows;
    TXmlNode* workbook = document.FindChild("Workbook");
    TXmlNode* sheet = workbook ? workbook->FindChild("Worksheet") : nullptr;
    TXmlNode* table = sheet ? sheet->FindChild("Table") : nullptr;
    if (!table) return rows;
    for (TXmlNode* row : table->GetChildren()) {
        if (!row || row->GetName() != str("Row") || row->GetChildren().size() < 2) continue;
        TXmlNode* label = row->GetChildren()[0]->FindChild("Data");
        TXmlNode* text = row->GetChildren()[1]->FindChild("Data");
        if (label && text) rows[label->GetText().CStr()] = text->GetText().CStr();
    }
    return rows;
}

TEST_F(DemoAssetsTest, StringTableHoldsTheGameLabelsWithTheirShippedTexts) {
    TStringTable strings;
    ASSERT_TRUE(strings.Load("strings.xml"));
    auto text = [&](const char* label, const char* a1 = "") {
        return std::string(strings.GetString(label, a1, "", "", "", "").CStr());
    };
    // The formats that the script library hands to printf.
    const std::pair<const char*, const char*> formats[] = {
        {"formatBillions", "$%d,%03d,%03d,%03d"},
        {"formatMillions", "$%d,%03d,%03d"},
        {"formatThousands", "$%d,%03d"},
        {"formatHundreds", "$%d"},
    };
    for (const auto& f : formats) EXPECT_EQ(f.second, text(f.first)) << f.first;
    EXPECT_EQ("March %d, %d", text("formatDate", "March"));
    EXPECT_EQ("$5/week", text("formatScore", "$5"));
    EXPECT_EQ("Velmora", text("windowtitle"));
    EXPECT_EQ("Velmora", text("menu_title"));  // quotes %gametitle%

    std::vector<std::string> labels;
    for (int i = 1; i <= 12; ++i) labels.push_back("month_" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) labels.push_back("rank_" + std::to_string(i));
    for (const char* label :
         {"rank_5_short", "formatServerData", "status_categories", "status_scores",
          "status_submitscore", "status_submitmedals", "story_mode", "free_mode", "web_mode",
          "localscores", "globalscores", "highscores", "eligible", "eligible_medals",
          "congratshighscore", "scorednq", "medals_done"}) {
        labels.push_back(label);
    }
    for (const std::string& label : labels) {
        std::string shown = text(label.c_str());
        EXPECT_NE("#####", shown) << label;
        EXPECT_FALSE(shown.empty()) << label;
        // Month names become printf arguments of the date format: no '%'.
        if (label.compare(0, 6, "month_") == 0) {
            EXPECT_EQ(std::string::npos, shown.find('%')) << label;
        }
    }
    EXPECT_EQ("Ada (Newcomer): $10 in 3 weeks",
              std::string(strings.GetString("formatServerData", "Ada", "Newcomer", "$10", "3", "").CStr()));
}

TEST_F(DemoAssetsTest, EveryLabelTheScriptsShowExists) {
    TStringTable strings;
    ASSERT_TRUE(strings.Load("strings.xml"));
    // Labels are the script literals of the form word_word (file and window
    // names hold no underscore or a '/' or '.').
    std::regex literal("\"([a-z]+_[a-z0-9_]+)\"");
    int found = 0;
    for (const char* script : kScripts) {
        std::string source = SourceText(script);
        ASSERT_FALSE(source.empty()) << script;
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
            std::string label = (*it)[1];
            ++found;
            EXPECT_NE(str("#####"), strings.GetString(label.c_str(), "x", "", "", "", "")) << script << ": " << label;
        }
    }
    EXPECT_GT(found, 20);
}

// The program's window scripts run with the base, string and table libraries
// only: a layout that reaches for math, io or os stops with an error when the
// program reads it (the script library has kesMod, kesFloor, kesRandom). The
// particle scripts (glitz/) run in their own state, which has math.
TEST_F(DemoAssetsTest, ScriptsUseOnlyTheLibrariesTheProgramOpens) {
    std::regex missing("(^|[^A-Za-z0-9_.])(math|io|os)\\.[A-Za-z_]");
    int scripts = 0;
    const std::filesystem::path root = std::filesystem::path(VELM_TEST_SOURCE_DIR) / "game" / "assets";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".lua") continue;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (relative.rfind("glitz/", 0) == 0) continue;
        ++scripts;
        std::istringstream lines(SourceText(relative));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            const std::string code = line.substr(0, line.find("--"));
            EXPECT_FALSE(std::regex_search(code, missing)) << relative << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(scripts, 12);
}

// A layout's label "#text" is text rather than a string-table label; the
// window-script function SetLabel takes its text as it stands, so a script
// that sets "#..." shows the '#'.
TEST_F(DemoAssetsTest, ScriptsSetLabelsWithoutTheLayoutsTextMark) {
    std::regex marked("SetLabel\\(\\s*\"[^\"]*\"\\s*,\\s*\"#");
    const std::filesystem::path root = std::filesystem::path(VELM_TEST_SOURCE_DIR) / "game" / "assets" / "ui";
    int setters = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().extension() != ".lua") continue;
        const std::string relative = "ui/" + entry.path().filename().string();
        std::istringstream lines(SourceText(relative));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find("SetLabel(") != std::string::npos) ++setters;
            EXPECT_FALSE(std::regex_search(line, marked)) << relative << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(setters, 3);
}

TEST_F(DemoAssetsTest, GameWorkbooksLoadAndTheirReferencesResolve) {
    std::map<std::string, std::string> all;
    for (const char* name : kWorkbooks) {
        std::map<std::string, std::string> rows = ReadWorkbook(name);
        EXPECT_GE(rows.size(), 6u) << name;
        all.insert(rows.begin(), rows.end());
    }
    // One workbook ships as a ZXML block, read through the same call.
    EXPECT_EQ("ZXML", ReadAll("quests/quest_strings.xml").substr(0, 4));
    EXPECT_EQ("<?xml", ReadAll("ports/port_strings.xml").substr(0, 5));

    std::regex reference("%([^%]*)%");
    int references = 0;
    for (const auto& row : all) {
        for (std::sregex_iterator it(row.second.begin(), row.second.end(), reference), end; it != end; ++it) {
            std::string name = (*it)[1];
            if (name.empty()) continue;  // "%%", a percent sign
            ++references;
            EXPECT_TRUE(all.count(name)) << row.first << " refers to the missing label " << name;
        }
    }
    EXPECT_GT(references, 10);
}

TEST_F(DemoAssetsTest, ScriptsArePrecompiledChunksThatLoad) {
    for (const char* name : kScripts) {
        std::string chunk = ReadAll(name);
        ASSERT_GT(chunk.size(), 4u) << name;
        EXPECT_EQ('\x1b', chunk[0]) << name << " is not precompiled";
        lua_State* L = lua_open();
        ASSERT_NE(nullptr, L);
        int status = luaL_loadbuffer(L, chunk.data(), chunk.size(), name);
        EXPECT_EQ(0, status) << name << ": " << (status ? lua_tostring(L, -1) : "");
        EXPECT_EQ(LUA_TFUNCTION, lua_type(L, -1)) << name;
        lua_close(L);
    }
}

TEST_F(DemoAssetsTest, PicturesDecodeAtTheirSizes) {
    struct Picture {
        const char* name;
        int width, height;
        bool alpha;
    };
    const Picture pictures[] = {
        {"image/cursor.png", 32, 32, false},          {"temp/error.png", 64, 64, true},
        {"temp/temp_char.png", 128, 192, true},      {"menu/background.png", 480, 360, true},
        {"menu/panel.png", 320, 280, true},          {"menu/button.png", 160, 40, true},
        {"menu/button_down.png", 160, 40, true},     {"menu/button_over.png", 160, 40, true},
        {"menu/smallbutton.png", 84, 28, true},      {"menu/smallbutton_down.png", 84, 28, true},
        {"menu/smallbutton_over.png", 84, 28, true}, {"menu/listitem.png", 200, 24, true},
        {"menu/listitem_on.png", 200, 24, true},     {"menu/listitem_over.png", 200, 24, true},
        {"menu/listitem_on_over.png", 200, 24, true},
        // The ledger's page tabs: a picture of the tab's own size.
        {"menu/tab.png", 56, 28, true},              {"menu/tab_down.png", 56, 28, true},
        {"menu/tab_over.png", 56, 28, true},
    };
    for (const Picture& p : pictures) {
        void* pixels = nullptr;
        int width = 0, height = 0, side = 0, alpha = 0;
        ASSERT_TRUE(LoadPngImage(p.name, &pixels, &width, &height, &side, &alpha)) << p.name;
        EXPECT_EQ(p.width, width) << p.name;
        EXPECT_EQ(p.height, height) << p.name;
        EXPECT_EQ(p.alpha ? 1 : 0, alpha) << p.name;
        FreeImageBuffer(pixels);
    }
    // The background is opaque everywhere and its corner has the gradient's
    // top colour (blue, green, red, alpha in the decoded buffer).
    void* pixels = nullptr;
    int width = 0, height = 0, side = 0, alpha = 0;
    ASSERT_TRUE(LoadPngImage("menu/background.png", &pixels, &width, &height, &side, &alpha));
    const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
    int opaque = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) opaque += bytes[(y * side + x) * 4 + 3] == 255;
    }
    EXPECT_EQ(width * height, opaque);
    const int corner = (0 * side + 10) * 4;
    EXPECT_EQ(30, bytes[corner]);
    EXPECT_EQ(48, bytes[corner + 1]);
    EXPECT_EQ(92, bytes[corner + 2]);
    FreeImageBuffer(pixels);
}

TEST_F(DemoAssetsTest, SoundsDecodeWithTheirLengths) {
    const std::pair<const char*, double> sounds[] = {
        {"music/gameplay4.ogg", 8.0},
        {"music/minigame_wait.ogg", 4.0},
        {"music/minigame.ogg", 6.12},
        {"sfx/click.ogg", 0.08},
    };
    for (const auto& s : sounds) {
        TFile* file = new TFile;
        ASSERT_TRUE(file->Open(s.first, 0)) << s.first;
        TSoundData data;
        ASSERT_TRUE(data.Open(file, false)) << s.first;
        EXPECT_NEAR(s.second, data.GetDuration(), 0.01) << s.first;
        EXPECT_EQ(2, data.GetChannels()) << s.first;
        EXPECT_EQ(22050, data.GetSamplesPerSecond()) << s.first;
        // Short effects are decoded whole when they are opened.
        if (s.second <= kWholeDecodeSeconds) {
            EXPECT_GT(data.GetDecodedBytes(), 0) << s.first;
        }
    }
}

TEST_F(DemoAssetsTest, FontsHoldTheLettersOfTheMenu) {
    for (const char* name : {"fonts/default.mvec", "fonts/parisian.mvec", "fonts/fertigo.mvec"}) {
        std::string bytes = ReadAll(name);
        TVecFont font(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_GT(font.GetGlyphCount(), 300) << name;
        for (char c : std::string("Velmora Profiles Quit $0123456789,%/")) {
            EXPECT_GE(font.FindGlyph(static_cast<uint8_t>(c)), 0) << name << " lacks '" << c << "'";
        }
    }
}

TEST_F(DemoAssetsTest, SettingsAndCreditsLieBesideThePackage) {
    TXmlNode root;
    ASSERT_TRUE(root.LoadFromFile("::assets/settings.xml"));
    TXmlNode* settings = root.FindChild("settings");
    ASSERT_NE(nullptr, settings);
    std::set<std::string> keys;
    for (TXmlNode* child : settings->GetChildren()) keys.insert(child->GetName().CStr());
    for (const char* key : {"hiscorelocal", "hiscoreanon", "firstpeek", "cheatmode"}) {
        EXPECT_TRUE(keys.count(key)) << key;
    }
    std::string credits = ReadAll("credits.txt");
    EXPECT_NE(std::string::npos, credits.find("\n---\n"));
    EXPECT_EQ('+', credits[0]);
    // Loose files, not package entries: the cabinet of the browser control
    // carries them next to the package.
    EXPECT_EQ(str("filesystem"), GetFileSource("credits.txt"));
    EXPECT_NE(str("filesystem"), GetFileSource("strings.xml"));
}

}  // namespace
