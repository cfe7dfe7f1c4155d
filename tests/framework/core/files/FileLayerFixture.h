// A test fixture for the file layer: each test runs in a fresh folder of its
// own below the working folder (unique per process, so parallel test
// processes never meet), with an empty file system, empty settings, the
// portable file platform and the trace log in "log/logfile.txt".
//
// Fixture files are written byte for byte by the tests; Bytes helps to spell
// out binary layouts (little-endian numbers).
#ifndef VELM_TESTS_FRAMEWORK_CORE_FILELAYERFIXTURE_H
#define VELM_TESTS_FRAMEWORK_CORE_FILELAYERFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/files/FilePlatform.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/Settings.h"
#include "framework/core/files/TFile.h"
#include "framework/core/TraceLog.h"
#include "tests/framework/core/ScratchFiles.h"

// Builds a byte string field by field.
class Bytes {
public:
    Bytes& Text(const std::string& s) {
        data_ += s;
        return *this;
    }
    Bytes& U8(uint32_t v) {
        data_.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Raw(const std::vector<uint8_t>& v) {
        data_.append(v.begin(), v.end());
        return *this;
    }
    size_t Size() const { return data_.size(); }
    const std::string& Str() const { return data_; }
    operator std::string() const { return data_; }

private:
    std::string data_;
};

class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        folder_ = scratch::UniqueName("h3files");
        std::filesystem::create_directory(folder_);
        std::filesystem::current_path(folder_);
        ResetFileSystem();
        SetFilePlatform(nullptr);
        ClearSettings();
        SetLogFolder("log");
    }

    void TearDown() override {
        SetLogFolder(nullptr);
        ResetFileSystem();
        SetFilePlatform(nullptr);
        ClearSettings();
        std::filesystem::current_path(home_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Writes a file below the test folder, making its folders first.
    static void Put(const std::string& path, const std::string& data) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(scratch::WriteAll(path, data)) << path;
    }

    static std::string Get(const std::string& path) { return scratch::ReadAll(path, true); }

    static bool Exists(const std::string& path) { return scratch::Exists(path); }

    // Everything a virtual name gives when read in mode; "<none>" when it
    // does not open.
    static std::string ReadVirtual(const char* name, int32_t mode = kFileReadBinary) {
        TFile* file = FileOpen(name, mode);
        if (!file) return "<none>";
        std::string out;
        char buffer[256];
        int32_t n;
        while ((n = FileRead(file, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
        FileClose(file);
        return out;
    }

    // The text of the log lines written so far (the time stamps removed),
    // each ended by "\n".
    static std::string LogText() {
        std::string raw = scratch::ReadAll("log/logfile.txt", true);
        std::string out;
        size_t at = 0;
        while (at < raw.size()) {
            size_t end = raw.find('\n', at);
            if (end == std::string::npos) end = raw.size();
            std::string line = raw.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();  // text mode on Windows
            if (line.size() >= 26) out += line.substr(26) + "\n";
            at = end + 1;
        }
        return out;
    }

    // The user, common and desktop folders of the test.
    static void UseFolders() {
        std::filesystem::create_directories("user");
        std::filesystem::create_directories("common");
        std::filesystem::create_directories("desktop");
        SetFileFolders(str("user"), str("common"), str("desktop"));
    }

private:
    std::filesystem::path home_;
    std::string folder_;
};

#endif  // VELM_TESTS_FRAMEWORK_CORE_FILELAYERFIXTURE_H
