#include "control/GameCommandLine.h"

#include <cctype>
#include <cstdio>

#include "framework/core/CommandLineSwitches.h"

const char kGameProgramName[] = "velmtwoweb.exe";

namespace {
// Switches and settings that select the program's window, host program,
// working folder or hidden modes: never taken from a page, not even inside
// the download address.
const char* const kControlOnlySwitches[] = {
    kSwitchHostProgram, kSwitchHostWindow, kSwitchWorkingFolder, kSwitchParentHost,
    kSwitchAxTest,      kSwitchCheat,      "activex=",           "firstpeek=",
    "publisher=",       "cheatmode=",      "cheatcode=",
};
const size_t kControlOnlyCount = sizeof kControlOnlySwitches / sizeof *kControlOnlySwitches;

std::string LowerCase(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The first of the texts that lower holds, or null.
const char* FirstHeld(const std::string& lower, const char* const* texts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (lower.find(texts[i]) != std::string::npos) return texts[i];
    }
    return nullptr;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value with its double quotes taken out.
std::string WithoutQuotes(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c != '"') out += c;
    }
    return out;
}

// One argument by the platform's rules: whole in double quotes when it holds
// a blank or tab (it holds no quote); backslashes that would stand before
// the closing quote are doubled so they stay backslashes.
std::string OneArgument(const std::string& text) {
    if (text.find_first_of(" \t") == std::string::npos) return text;
    size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
    return "\"" + text + std::string(trailing, '\\') + "\"";
}

// One optional piece on its way to the line.
struct TPiece {
    const char* property;  // the page property's name, for the trace
    std::string text;      // the piece with its leading blank; empty: left off
};
}  // namespace

bool HoldsControlOnlySwitch(const std::string& value) {
    return FirstHeld(LowerCase(value), kControlOnlySwitches, kControlOnlyCount) != nullptr;
}

std::string RefusalOfPageValue(const std::string& prefix, const std::string& value) {
    const std::string lower = LowerCase(value);
    if (const char* held = FirstHeld(lower, kSwitchesFoundAnywhere, kSwitchesFoundAnywhereCount)) {
        return std::string("holds the game's switch \"") + held + "\"";
    }
    if (const char* held = FirstHeld(lower, kControlOnlySwitches, kControlOnlyCount)) {
        return std::string("holds the reserved text \"") + held + "\"";
    }
    if (lower.find(kSettingDownloadUrl) != std::string::npos) {
        return std::string("holds the setting \"") + kSettingDownloadUrl + "\"";
    }
    // "url=" as the game reads it: where it starts a word of the line (the
    // game pays no heed to quotes), it is the game's download switch; inside
    // a word ("return_url=", "?url=") it is part of a value, and passes when
    // the address it names is one the download address could be.
    const std::string piece = LowerCase(prefix) + lower;
    const size_t urlLength = sizeof kSwitchUrl - 1;
    for (size_t at = piece.find(kSwitchUrl, prefix.size()); at != std::string::npos;
         at = piece.find(kSwitchUrl, at + 1)) {
        size_t start = at;
        if (start > 0 && piece[start - 1] == '-') --start;
        if (start == 0 || IsBlank(piece[start - 1])) {
            return std::string("holds the game's switch \"") + kSwitchUrl + "\"";
        }
        const size_t address = at - prefix.size() + urlLength;
        size_t end = value.find_first_of("& \t", address);
        if (end == std::string::npos) end = value.size();
        if (!IsAcceptedDownloadUrl(value.substr(address, end - address))) {
            return std::string("holds \"") + kSwitchUrl + "\" with an address that is not http(s)";
        }
    }
    return std::string();
}

bool HoldsReservedSwitch(const std::string& value) { return !RefusalOfPageValue(" ", value).empty(); }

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

TGameCommandLineText MakeGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                         const std::string& browserShortPath) {
    TGameCommandLineText result;
    std::vector<std::string>& trace = result.trace;

    char windowText[32];
    std::snprintf(windowText, sizeof windowText, "-wnd=%llx",
                  static_cast<unsigned long long>(window));
    const std::string head = std::string(kGameProgramName) + " " + windowText;
    std::string tail;
    if (!properties.tpz.IsEmpty()) {
        tail = " -tpz";  // its value is not passed
    } else {
        const bool quoted = browserShortPath.find_first_of(" \t") != std::string::npos;
        tail = quoted ? " -host=\"" + browserShortPath + "\"" : " -host=" + browserShortPath;
    }

    TPiece pieces[5] = {{"DownloadUrl", ""}, {"Options", ""}, {"AnonymousScores", ""},
                        {"HideLogos", ""}, {"GameData", ""}};

    // The address is one word after the game's own switch (no blank, no
    // quote), so the game reads it whole; it may name another address
    // ("?url=") but no other switch.
    const std::string& url = properties.downloadUrl.Get();
    if (!url.empty()) {
        const char* held =
            FirstHeld(LowerCase(url), kSwitchesFoundAnywhere, kSwitchesFoundAnywhereCount);
        if (held == nullptr) held = FirstHeld(LowerCase(url), kControlOnlySwitches, kControlOnlyCount);
        if (held != nullptr) {
            trace.push_back(std::string("page value DownloadUrl left off: holds the game's switch \"") +
                            held + "\"");
        } else if (!IsAcceptedDownloadUrl(url)) {
            trace.push_back("page value DownloadUrl left off: not an http(s) address without blanks "
                            "or quotes");
        } else {
            pieces[0].text = " -url=" + url;
        }
    }

    // The other values: prefix before the value inside its argument, and the
    // argument's place in its piece.
    struct TValue {
        TPiece* piece;
        const NarrowString* value;
        const char* pieceStart;   // before the argument
        const char* argPrefix;    // inside the argument, before the value
    };
    const TValue values[] = {
        {&pieces[1], &properties.options, " ", "-options="},
        {&pieces[2], &properties.anonymousScores, " -anon ", ""},
        {&pieces[3], &properties.hideLogos, " -hidelogo ", ""},
        {&pieces[4], &properties.gameData, " ", ""},
    };
    for (const TValue& v : values) {
        if (v.value->IsEmpty()) continue;
        const std::string value = WithoutQuotes(v.value->Get());
        if (value.size() != v.value->Get().size()) {
            trace.push_back(std::string("page value ") + v.piece->property +
                            ": double quotes dropped");
        }
        if (value.empty()) continue;
        const std::string refusal =
            RefusalOfPageValue(std::string(v.pieceStart) + v.argPrefix, value);
        if (!refusal.empty()) {
            trace.push_back(std::string("page value ") + v.piece->property + " left off: " + refusal);
            continue;
        }
        v.piece->text = v.pieceStart + OneArgument(v.argPrefix + value);
    }

    // Every piece that fits, in order; the program, its window and its host
    // always go.
    size_t room = kMaxGameCommandLine - 1 - head.size() - tail.size();
    result.line = head;
    for (TPiece& piece : pieces) {
        if (piece.text.empty()) continue;
        if (piece.text.size() > room) {
            trace.push_back(std::string("page value ") + piece.property + " left off: its " +
                            std::to_string(piece.text.size()) +
                            " characters do not fit in the command line's " +
                            std::to_string(kMaxGameCommandLine) + " (NUL included)");
            continue;
        }
        room -= piece.text.size();
        result.line += piece.text;
    }
    result.line += tail;
    return result;
}

std::string BuildGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                 const std::string& browserShortPath) {
    return MakeGameCommandLine(properties, window, browserShortPath).line;
}
