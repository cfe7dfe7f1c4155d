#include "framework/graphics/DisplaySettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define VELM_GETPID _getpid
#else
#include <unistd.h>
#define VELM_GETPID getpid
#endif

#include "framework/core/files/FileSystem.h"

namespace {

// A common folder of this test's own, so no real "display.xml" is touched.
class DisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder =
            std::filesystem::current_path() / ("display_settings_" + std::to_string(VELM_GETPID()));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        // The file layer caches resolved names: start every test from a clean
        // map so a name resolved by an earlier test cannot leak in.
        ResetFileSystem();
        SetFileFolders("", mFolder.string().c_str(), "");
    }
    void TearDown() override {
        ResetFileSystem();
        std::filesystem::remove_all(mFolder);
    }
    void WriteFile(const std::string& text) {
        std::ofstream(mFolder / "display.xml", std::ios::binary) << text;
    }
    std::string ReadFile() {
        std::ifstream in(mFolder / "display.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path mFolder;
};

TEST_F(DisplaySettingsTest, MissingFileHasNoSettings) {
    bool on = true;
    EXPECT_FALSE(ReadDisplaySettings(&on));
    EXPECT_TRUE(on);
}

TEST_F(DisplaySettingsTest, AttributeValues) {
    const struct {
        const char* text;
        bool present, on;
    } cases[] = {
        {"<Settings LowMemoryVideo=\"1\"></Settings>", true, true},
        {"<Settings LowMemoryVideo=\"0\"/>", true, false},
        {"<Settings LowMemoryVideo=\"7\"/>", true, true},
        {"<Settings/>", true, false},
        {"<Settings LowMemoryVideo=\"yes\"/>", true, false},
        {"<Other LowMemoryVideo=\"1\"/>", false, false},
        {"not xml at all", false, false},
    };
    for (const auto& c : cases) {
        WriteFile(c.text);
        bool on = false;
        EXPECT_EQ(c.present, ReadDisplaySettings(&on)) << c.text;
        if (c.present) {
            EXPECT_EQ(c.on, on) << c.text;
        }
    }
}

TEST_F(DisplaySettingsTest, WriteReplacesTheFileWithTheElement) {
    WriteFile("<Settings LowMemoryVideo=\"0\"/><Old/>");
    ASSERT_TRUE(WriteLowMemoryVideoSetting());
    std::string text = ReadFile();
    // Text mode: line ends may be CR LF on Windows.
    std::string plain;
    for (char ch : text)
        if (ch != '\r') plain += ch;
    EXPECT_EQ("<Settings\n    LowMemoryVideo=\"1\">\n</Settings>\n", plain);
    bool on = false;
    EXPECT_TRUE(ReadDisplaySettings(&on));
    EXPECT_TRUE(on);
}

TEST_F(DisplaySettingsTest, NoCommonFolderWritesNothing) {
    ResetFileSystem();
    EXPECT_FALSE(WriteLowMemoryVideoSetting());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "display.xml"));
}

}  // namespace
