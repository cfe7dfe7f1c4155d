#include "control/GameCommandLine.h"

#include <cctype>
#include <cstdio>

#include "framework/core/CommandLineSwitches.h"

const char kGameProgramName[] = "velmtwoweb.exe";

namespace {
// Switches that choose the program opening web addresses or the window the
// game answers to: never taken from a page, wherever they stand.
const char* const kWindowOrProgramSwitches[] = {kSwitchHostProgram, kSwitchHostWindow,
                                                kSwitchAxTest};
// The download address's own switch as game data could name it, besides
// "url=" at the start of a word.
const char kDownloadUrlSwitch[] = "-downloadurl=";
// "url=" as a switch of its own may carry this dash before it.
const char kUrlSwitchDash = '-';

std::string LowerCase(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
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

// The game's switch that the word starting at value[at] begins with, or
// null: every switch it finds anywhere in its line, and "url=" bare or as
// "-url=".
const char* SwitchStartingAt(const std::string& value, size_t at) {
    for (const char* name : kSwitchesFoundAnywhere) {
        if (value.compare(at, std::char_traits<char>::length(name), name) == 0) return name;
    }
    if (at < value.size() && value[at] == kUrlSwitchDash) ++at;
    if (value.compare(at, sizeof kSwitchUrl - 1, kSwitchUrl) == 0) return kSwitchUrl;
    return nullptr;
}

// True when a word of the value (its start, or after a blank or tab) is the
// game's "url=" switch, bare or as "-url=".
bool HoldsUrlSwitchAsWord(const std::string& value) {
    for (size_t at = value.find(kSwitchUrl); at != std::string::npos;
         at = value.find(kSwitchUrl, at + 1)) {
        size_t start = at;
        if (start > 0 && value[start - 1] == kUrlSwitchDash) --start;
        if (start == 0 || IsBlank(value[start - 1])) return true;
    }
    return false;
}

// One optional piece on its way to the line.
struct TPiece {
    const char* property;  // the page property's name, for the trace
    std::string text;      // the piece with its leading blank; empty: left off
};
}  // namespace

const char* WindowOrProgramSwitchIn(const std::string& value) {
    for (const char* name : kWindowOrProgramSwitches) {
        if (value.find(name) != std::string::npos) return name;
    }
    return nullptr;
}

std::string RefusalOfPageValue(TPageValueKind kind, const std::string& value) {
    if (const char* held = WindowOrProgramSwitchIn(value)) {
        return std::string("holds the switch \"") + held + "\", which only the control sets";
    }
    if (kind == TPageValueKind::kGameData) {
        if (value.find(kDownloadUrlSwitch) != std::string::npos) {
            return std::string("names the download address (\"") + kDownloadUrlSwitch + "\")";
        }
        if (HoldsUrlSwitchAsWord(value)) {
            return std::string("names the download address (the switch \"") + kSwitchUrl + "\")";
        }
        return std::string();
    }
    for (size_t at = 0; at < value.size(); ++at) {
        if (at > 0 && !IsBlank(value[at - 1])) continue;
        if (const char* held = SwitchStartingAt(value, at)) {
            return std::string("a word of it is the game's switch \"") + held + "\"";
        }
    }
    return std::string();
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
    // quote), so the game reads it whole.
    const std::string& url = properties.downloadUrl.Get();
    if (!url.empty()) {
        const std::string refusal = RefusalOfPageValue(TPageValueKind::kSwitchValue, url);
        if (!refusal.empty()) {
            trace.push_back("page value DownloadUrl left off: " + refusal);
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
        TPageValueKind kind;
        const char* pieceStart;  // before the argument
        const char* argPrefix;   // inside the argument, before the value
    };
    const TValue values[] = {
        {&pieces[1], &properties.options, TPageValueKind::kSwitchValue, " ", "-options="},
        {&pieces[2], &properties.anonymousScores, TPageValueKind::kSwitchValue, " -anon ", ""},
        {&pieces[3], &properties.hideLogos, TPageValueKind::kSwitchValue, " -hidelogo ", ""},
        {&pieces[4], &properties.gameData, TPageValueKind::kGameData, " ", ""},
    };
    for (const TValue& v : values) {
        if (v.value->IsEmpty()) continue;
        const std::string value = WithoutQuotes(v.value->Get());
        if (value.size() != v.value->Get().size()) {
            trace.push_back(std::string("page value ") + v.piece->property +
                            ": double quotes dropped");
        }
        if (value.empty()) continue;
        const std::string refusal = RefusalOfPageValue(v.kind, value);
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
