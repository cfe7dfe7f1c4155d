#include "control/GameCommandLine.h"

#include <cctype>
#include <cstdio>

const char kGameProgramName[] = "velmtwoweb.exe";

namespace {
// Switches and settings that select the program's window, host program,
// working folder or hidden modes: never taken from a page.
const char* const kReservedSwitches[] = {
    "-host=",   "-wnd=",     "-wd=",       "-pq=",      "--axtest",  "--cheat",
    "activex=", "firstpeek=", "publisher=", "cheatmode=", "cheatcode=",
};
// The download address goes only through its own checked piece: no other
// value may carry an address switch or the setting the game falls back on.
const char* const kDownloadSwitches[] = {"url=", "downloadurl"};

bool HoldsAny(const std::string& lower, const char* const* texts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (lower.find(texts[i]) != std::string::npos) return true;
    }
    return false;
}

std::string LowerCase(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The value when its piece may go on the command line, else empty.
std::string Passed(const NarrowString& value) {
    return HoldsReservedSwitch(value.Get()) ? std::string() : value.Get();
}
}  // namespace

bool HoldsReservedSwitch(const std::string& value) {
    const std::string lower = LowerCase(value);
    return HoldsAny(lower, kReservedSwitches, sizeof kReservedSwitches / sizeof *kReservedSwitches) ||
           HoldsAny(lower, kDownloadSwitches, sizeof kDownloadSwitches / sizeof *kDownloadSwitches);
}

bool HoldsControlOnlySwitch(const std::string& value) {
    return HoldsAny(LowerCase(value), kReservedSwitches,
                    sizeof kReservedSwitches / sizeof *kReservedSwitches);
}

bool IsAcceptedDownloadUrl(const std::string& value) {
    const std::string lower = LowerCase(value);
    size_t schemeLength = 0;
    if (StartsWith(lower, "http://")) {
        schemeLength = 7;
    } else if (StartsWith(lower, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (value.size() <= schemeLength) return false;
    for (char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'') return false;
    }
    return true;
}

std::string BuildGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                 const std::string& browserShortPath) {
    char windowText[32];
    std::snprintf(windowText, sizeof windowText, "-wnd=%llx",
                  static_cast<unsigned long long>(window));
    std::string line = kGameProgramName;
    line += ' ';
    line += windowText;

    // The address may hold "url=" (a query naming an address); it is one word
    // after the game's own switch, so the game reads it whole.
    std::string url = properties.downloadUrl.Get();
    if (HoldsControlOnlySwitch(url) || !IsAcceptedDownloadUrl(url)) url.clear();
    if (!url.empty()) line += " -url=" + url;
    const std::string options = Passed(properties.options);
    if (!options.empty()) line += " -options=" + options;
    const std::string anonymous = Passed(properties.anonymousScores);
    if (!anonymous.empty()) line += " -anon " + anonymous;
    const std::string hideLogos = Passed(properties.hideLogos);
    if (!hideLogos.empty()) line += " -hidelogo " + hideLogos;
    const std::string gameData = Passed(properties.gameData);
    if (!gameData.empty()) line += " " + gameData;

    if (!properties.tpz.IsEmpty()) {
        line += " -tpz";  // its value is not passed
    } else {
        const bool quoted = browserShortPath.find_first_of(" \t") != std::string::npos;
        line += quoted ? " -host=\"" + browserShortPath + "\"" : " -host=" + browserShortPath;
    }
    return line;
}
