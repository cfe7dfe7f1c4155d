#include "framework/core/CommandLine.h"

#include <cstring>
#include <string>

#include "framework/core/Settings.h"
#include "framework/core/TraceLog.h"

namespace {
const char* gProgramCommandLine = nullptr;

// The cheat code starts this many characters after the start of "--cheat".
const size_t kCheatCodeOffset = 8;
const int kMaxHandleDigits = 8;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies [begin, end) into out when it fits with its NUL.
TSwitchArgument CopyArgument(const char* begin, const char* end, char* out, size_t size) {
    if (out == nullptr || size == 0) return kSwitchTooLong;
    size_t length = static_cast<size_t>(end - begin);
    if (length >= size) {
        out[0] = '\0';
        return kSwitchTooLong;
    }
    memcpy(out, begin, length);
    out[length] = '\0';
    return kSwitchCopied;
}
}  // namespace

void SetProgramCommandLine(const char* commandLine) { gProgramCommandLine = commandLine; }

const char* GetProgramCommandLine() { return gProgramCommandLine ? gProgramCommandLine : ""; }

const char* FindSwitch(const char* commandLine, const char* name) {
    if (commandLine == nullptr || name == nullptr) return nullptr;
    return strstr(commandLine, name);
}

bool HasSwitch(const char* commandLine, const char* name) {
    return FindSwitch(commandLine, name) != nullptr;
}

bool IsParentHostMode() { return HasSwitch(GetProgramCommandLine(), kSwitchParentHost); }

bool ParseHostWindowSwitch(const char* commandLine, uint32_t* handle) {
    const char* p = FindSwitch(commandLine, kSwitchHostWindow);
    if (p == nullptr) return false;
    p += strlen(kSwitchHostWindow);
    while (*p == ' ' || *p == '\t') ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
    uint32_t value = 0;
    int digits = 0;
    while (HexDigitValue(*p) >= 0) {
        if (++digits > kMaxHandleDigits) {
            value = 0;  // no 32-bit handle has more digits
            break;
        }
        value = (value << 4) | static_cast<uint32_t>(HexDigitValue(*p));
        ++p;
    }
    if (handle) *handle = value;
    return true;
}

str GetCheatCode(const char* commandLine) {
    const char* p = FindSwitch(commandLine, kSwitchCheat);
    if (p == nullptr) return str();
    // Step over the switch and its separator without running past the NUL.
    for (size_t i = 0; i < kCheatCodeOffset; ++i) {
        if (*p == '\0') return str();
        ++p;
    }
    const char* end = strchr(p, ' ');
    if (end == nullptr) end = p + strlen(p);
    return str(p, static_cast<int32_t>(end - p));
}

namespace {
// True when the argument holding the switch at p opens with a double quote
// ("options=... or "-options=...): the quote before it is the argument's own.
bool OpensQuotedArgument(const char* commandLine, const char* p) {
    if (p > commandLine && p[-1] == '-') --p;
    return p > commandLine && p[-1] == '"';
}
}  // namespace

std::vector<TSettingPair> ParseOptionPairs(const char* commandLine) {
    std::vector<TSettingPair> pairs;
    const char* found = FindSwitch(commandLine, kSwitchOptions);
    if (found == nullptr) return pairs;
    // A quoted argument (the browser control quotes a value that holds a
    // blank) ends at its closing quote: the pairs are read inside it, so the
    // quote does not end up in the last value.
    std::string quoted;
    const char* rest = found + strlen(kSwitchOptions);
    if (OpensQuotedArgument(commandLine, found)) {
        const char* close = strchr(rest, '"');
        quoted.assign(rest, close != nullptr ? close : rest + strlen(rest));
        rest = quoted.c_str();
    }
    while (*rest != '\0' && *rest != ' ') {
        const char* equals = strchr(rest, '=');
        if (equals == nullptr) break;
        TSettingPair pair;
        pair.key = str(rest, static_cast<int32_t>(equals - rest));
        const char* value = equals + 1;
        const char* end = strchr(value, '&');
        if (end == nullptr) end = strchr(value, ' ');
        pair.value = str(value, static_cast<int32_t>((end ? end : value + strlen(value)) - value));
        pairs.push_back(pair);
        rest = end ? end + 1 : value + strlen(value);
    }
    return pairs;
}

bool IsDerivedSettingKey(const str& key) {
    return key == str("cheatmode") || key == str("computerid");
}

void StoreCommandLineSettings(const char* commandLine) {
    if (HasSwitch(commandLine, kSwitchCheat)) {
        SetSetting(SettingKeys::kCheatCode, GetCheatCode(commandLine));
    }
    for (const TSettingPair& pair : ParseOptionPairs(commandLine)) {
        if (IsDerivedSettingKey(pair.key) || pair.key == str(kSettingDownloadUrl)) {
            TraceLog("options=: the setting %s cannot be set from the command line",
                     pair.key.CStr());
            continue;
        }
        SetSetting(pair.key, pair.value);
    }
}

namespace {
// The value after a switch: a quoted text whole (up to the closing quote or
// the line's end), otherwise up to the next blank. False when the switch is
// absent; begin/end bound the value.
bool FindSwitchValue(const char* commandLine, const char* name, const char** begin, const char** end) {
    const char* p = FindSwitch(commandLine, name);
    if (p == nullptr) return false;
    p += strlen(name);
    const char* e;
    if (*p == '"') {
        ++p;
        e = strchr(p, '"');
    } else {
        e = strchr(p, ' ');
    }
    *begin = p;
    *end = e != nullptr ? e : p + strlen(p);
    return true;
}
}  // namespace

TSwitchArgument GetWorkingFolderSwitch(const char* commandLine, char* out, size_t size) {
    const char *p, *end;
    if (!FindSwitchValue(commandLine, kSwitchWorkingFolder, &p, &end)) return kSwitchAbsent;
    return CopyArgument(p, end, out, size);
}

TSwitchArgument GetHostProgramSwitch(const char* commandLine, char* out, size_t size) {
    const char *p, *end;
    if (!FindSwitchValue(commandLine, kSwitchHostProgram, &p, &end) || end == p) return kSwitchAbsent;
    return CopyArgument(p, end, out, size);
}
