// Test support of the game's script library: the window-script fixture (a
// window manager with its script on the recording host, a fake clock, log
// capture) with a string table holding the shipped format labels, a
// recording game host on the manager's script, and temporary user and
// common folders entered in the file-name map.
#ifndef VELM_TESTS_GAME_GAMELIBRARYTESTSUPPORT_H
#define VELM_TESTS_GAME_GAMELIBRARYTESTSUPPORT_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TStringTable.h"
#include "tests/framework/core/ScratchFiles.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"
#include "tests/game/GameTestSupport.h"

// One workbook row.
inline std::string WorkbookRow(const std::string& label, const std::string& text) {
    return "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text +
           "</Data></Cell></Row>";
}

// The labels the library reads, with the texts the game ships.
inline std::string ShippedLabels() {
    static const char* const kMonths[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
    std::string rows;
    for (int i = 0; i < 12; ++i) rows += WorkbookRow("month_" + std::to_string(i + 1), kMonths[i]);
    rows += WorkbookRow("formatDate", "%1% %%d, %%d");
    rows += WorkbookRow("formatBillions", "$%%d,%%03d,%%03d,%%03d");
    rows += WorkbookRow("formatMillions", "$%%d,%%03d,%%03d");
    rows += WorkbookRow("formatThousands", "$%%d,%%03d");
    rows += WorkbookRow("formatHundreds", "$%%d");
    rows += WorkbookRow("formatScore", "%1%/week");
    return rows;
}

class GameLibraryTest : public WindowScriptTest {
protected:
    void SetUp() override {
        WindowScriptTest::SetUp();
        LoadLabels(ShippedLabels());
        host.stringTable = &table;
        table.SetQuiet(true);
        gameHost.UseScript(script);
    }

    void TearDown() override {
        if (!folders.empty()) {
            ClearFileNameMap();
            SetFileFolders(str(), str(), str());
            std::error_code ignored;
            for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
        }
        WindowScriptTest::TearDown();
    }

    // Merges workbook rows into the table (a later row replaces a label).
    void LoadLabels(const std::string& rows) {
        const std::string book = "<Workbook><Worksheet><Table>" + rows + "</Table></Worksheet></Workbook>";
        table.LoadFromBuffer(book.data(), static_cast<int32_t>(book.size()));
    }

    // Fresh user and common folders (names unique per process), set as the
    // framework's folders; files made with MakeFile are entered in the map
    // by Scan.
    void MakeFolders() {
        userFolder = scratch::UniqueName("gameuser");
        commonFolder = scratch::UniqueName("gamecommon");
        scratch::MakeFolder(userFolder);
        scratch::MakeFolder(commonFolder);
        folders = {userFolder, commonFolder};
        SetFileFolders(userFolder.c_str(), commonFolder.c_str(), str());
    }
    void MakeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file) << path;
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    void Scan() {
        ClearFileNameMap();
        ScanFolder(userFolder.c_str(), "user:");
        ScanFolder(commonFolder.c_str(), "common:");
    }

    TStringTable table;
    // Records what the library asks of the program around it.
    RecordingGameHost gameHost;
    std::string userFolder;
    std::string commonFolder;
    std::vector<std::string> folders;
};

#endif  // VELM_TESTS_GAME_GAMELIBRARYTESTSUPPORT_H
