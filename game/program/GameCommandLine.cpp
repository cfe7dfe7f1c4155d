/*
 * Turns the command line into settings and script globals. ReadGameCommandLine only parses and
 * changes nothing outside its result; ParseGameCommandLine calls it and then stores what it found.
 */
#include "game/program/GameCommandLine.h"

#include <cstring>
#include <string>

#include "framework/core/CommandLineSwitches.h"
#include "framework/core/Settings.h"
#include "framework/script/TScript.h"

namespace {

const char kAnonSetting[] = "hiscoreanon";
const char kLocalSetting[] = "hiscorelocal";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first "url=" that is a switch of its own: at the start of a word,
// either bare or as "-url=". Inside another word ("downloadurl=",
// "?url=" in an address) it is part of that word's value.
const char* FindUrlSwitch(const char* line) {
    for (const char* at = std::strstr(line, kSwitchUrl); at != nullptr;
         at = std::strstr(at + 1, kSwitchUrl)) {
        const char* start = at;
        // In "downloadurl=a url=b" the first hit follows a 'd' and is passed over; the second
        // follows a blank and counts. For "-url=b" the dash is stepped over first.
        if (start > line && start[-1] == '-') --start;
        if (start == line || IsBlank(start[-1])) return at;
    }
    return nullptr;
}

}  // namespace

TGameCommandLine ReadGameCommandLine(const char* commandLine) {
    TGameCommandLine result;
    const char* line = commandLine ? commandLine : "";
    if (const char* anon = std::strstr(line, kSwitchAnon)) {
        // sizeof counts the closing null, hence the minus one. With "-anon  2" both spaces are
        // skipped and '2' sets localOnly; any other character than '1' or '2' leaves both flags
        // false.
        const char* next = anon + sizeof kSwitchAnon - 1;
        while (*next == ' ') ++next;
        result.anonymous = *next == '1';
        result.localOnly = *next == '2';
    }
    result.tpz = std::strstr(line, kSwitchTpz) != nullptr;
    result.okr = std::strstr(line, kSwitchOkr) != nullptr;
    if (const char* url = FindUrlSwitch(line)) {
        const char* start = url + sizeof kSwitchUrl - 1;
        const size_t length = std::strcspn(start, " \t");
        result.downloadUrl = str(std::string(start, length).c_str());
    }
    return result;
}

void ParseGameCommandLine(const char* commandLine, TScript* script) {
    const TGameCommandLine line = ReadGameCommandLine(commandLine);
    // Both are reset first, so a value set earlier does not outlast a line without the switch.
    SetSetting(kAnonSetting, "0");
    SetSetting(kLocalSetting, "0");
    if (line.anonymous) SetSetting(kAnonSetting, "1");
    if (line.localOnly) SetSetting(kLocalSetting, "1");
    // The settings above are stored even when there is no script.
    if (script == nullptr) return;
    if (line.tpz) script->SetGlobal("gTPZFlag", 1.0);
    if (line.okr) script->SetGlobal("gOKRFlag", 1.0);
    str url = GetSetting(kSettingDownloadUrl, "");
    // An address on the command line wins over the stored setting.
    if (!line.downloadUrl.IsEmpty()) url = line.downloadUrl;
    script->SetGlobal("gDownloadURL", url);
}
