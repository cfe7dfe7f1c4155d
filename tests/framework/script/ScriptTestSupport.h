// Fixtures shared by the script host tests: a trace log in a folder of its
// own with a fixed time, a fake application clock, an asset registry, and
// script files registered as memory files.
#ifndef VELM_TESTS_FRAMEWORK_SCRIPT_SCRIPTTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_SCRIPT_SCRIPTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "framework/core/AppClock.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/files/TMemoryFile.h"
#include "framework/core/TraceLog.h"
#include "framework/script/lua/lua.h"

namespace script_test {

inline bool FixedLocalTime(std::tm* out) {
    std::tm t = {};
    t.tm_year = 104;  // 2004
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    t.tm_wday = 2;
    *out = t;
    return true;
}

inline uint32_t& FakeTime() {
    static uint32_t now = 1000;
    return now;
}

inline uint32_t FakeClock() {
    return FakeTime();
}

// The trace log goes to a fresh folder (unique per process and test) while
// this lives; Text() gives the texts of the lines written so far, each with
// its newline, the time prefixes removed.
class TLogCapture {
public:
    TLogCapture() {
        std::random_device random;
        mFolder = "h9log_" + std::to_string(random()) + "_" + std::to_string(random());
        SetLogLocalTimeSource(&FixedLocalTime);
        SetLogFolder(mFolder.c_str());
        std::tm fixed;
        FixedLocalTime(&fixed);
        char prefix[32];
        FormatLogTime(fixed, prefix);
        mPrefix = std::string(prefix) + ": ";
    }
    ~TLogCapture() {
        SetLogFolder(nullptr);
        SetLogLocalTimeSource(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string Text() const {
        std::string raw;
        if (std::FILE* file = std::fopen((mFolder + "/logfile.txt").c_str(), "r")) {
            char block[4096];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, file)) > 0) raw.append(block, n);
            std::fclose(file);
        }
        std::string text;
        for (char c : raw)
            if (c != '\r') text += c;
        std::string out;
        size_t at = 0;
        while (at < text.size()) {
            if (text.compare(at, mPrefix.size(), mPrefix) == 0) {
                at += mPrefix.size();
            } else {
                out += text[at++];
            }
        }
        return out;
    }

private:
    std::string mFolder;
    std::string mPrefix;
};

// Common set-up: log capture, fake clock, asset registry, memory files.
class ScriptFixture : public ::testing::Test {
protected:
    ScriptFixture() : mPreviousClock(SetAppClockSource(&FakeClock)) {}
    ~ScriptFixture() override {
        for (const std::string& name : mFileNames) RegisterMemoryFile(name.c_str(), nullptr, 0);
        SetAppClockSource(mPreviousClock);
    }

    // Registers text as a script file under name (kept alive by the fixture).
    void AddFile(const std::string& name, const std::string& text) {
        mFileTexts.push_back(text);
        mFileNames.push_back(name);
        RegisterMemoryFile(name.c_str(), mFileTexts.back().data(),
                           static_cast<int32_t>(mFileTexts.back().size()));
    }

    std::string Log() const { return mLog.Text(); }

    TLogCapture mLog;
    TAssetManager mAssets;

private:
    TAppClockSource mPreviousClock;
    std::list<std::string> mFileTexts;
    std::vector<std::string> mFileNames;
};

inline double GlobalNumber(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

inline std::string GlobalString(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "(none)";
    lua_pop(L, 1);
    return value;
}

inline int GlobalType(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

inline void PushGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
}

}  // namespace script_test

#endif  // VELM_TESTS_FRAMEWORK_SCRIPT_SCRIPTTESTSUPPORT_H
