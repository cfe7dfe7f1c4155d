// The browser control's launch texts on any page values and archive names:
// whatever the page gives, the command line (as the started program reads it,
// up to its first 0x00) keeps the control's own window and host switches;
// no page value names another host program, window or download address; a
// value of one of the control's switches holds no word the game reads as a
// switch of its own; and a name taken from the archive never leaves the
// extraction folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/ExtractionPaths.h"
#include "control/GameCommandLine.h"
#include "framework/core/CommandLineSwitches.h"

namespace {
const char kHead[] = "velmtwoweb.exe -wnd=1a2b";
const char kBrowser[] = "C:\\B.EXE";

// The input as six NUL-separated UTF-16 texts (two bytes a unit).
std::vector<std::u16string> Texts(const uint8_t* data, size_t size) {
    std::vector<std::u16string> texts(1);
    for (size_t i = 0; i + 1 < size && texts.size() <= 6; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) {
            texts.emplace_back();
        } else {
            texts.back() += unit;
        }
    }
    texts.resize(6);
    return texts;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line's pieces between the program's window switch and the control's
// last switch (" -tpz", else the host program), checked to be there.
std::string Middle(const std::string& line, bool tpz) {
    // The process is started with the line as a C string: what it reads ends
    // at the first 0x00, so there must be none before the end.
    if (std::strlen(line.c_str()) != line.size()) std::abort();
    const std::string head(kHead);
    if (line.compare(0, head.size(), head) != 0) std::abort();
    const std::string tail = tpz ? " -tpz" : std::string(" -host=") + kBrowser;
    if (line.size() < head.size() + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
        std::abort();
    }
    return line.substr(head.size(), line.size() - head.size() - tail.size());
}

// True when a word of the text (after a blank or tab, past one opening
// quote, which the game does not heed) begins with one of the game's
// switches, or with "url=" bare or as "-url=".
bool HoldsSwitchWord(const std::string& text) {
    for (size_t at = 1; at < text.size(); ++at) {
        if (!IsBlank(text[at - 1])) continue;
        size_t word = text[at] == '"' ? at + 1 : at;
        for (const char* name : kSwitchesFoundAnywhere) {
            if (text.compare(word, std::strlen(name), name) == 0) return true;
        }
        if (word < text.size() && text[word] == '-') ++word;
        if (text.compare(word, sizeof kSwitchUrl - 1, kSwitchUrl) == 0) return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::u16string> texts = Texts(data, size);
    TLaunchProperties properties;
    properties.downloadUrl = NarrowString(texts[0].c_str());
    properties.options = NarrowString(texts[1].c_str());
    properties.anonymousScores = NarrowString(texts[2].c_str());
    properties.hideLogos = NarrowString(texts[3].c_str());
    properties.gameData = NarrowString(texts[4].c_str());
    properties.tpz = NarrowString(texts[5].c_str());

    // All values at once: the page's pieces name no host program or window
    // anywhere, and no download address but the address piece, which comes
    // first and is one word.
    std::string middle =
        Middle(BuildGameCommandLine(properties, 0x1a2b, kBrowser), !properties.tpz.IsEmpty());
    if (WindowOrProgramSwitchIn(middle) != nullptr) std::abort();
    const std::string urlPiece = " -url=";
    if (middle.compare(0, urlPiece.size(), urlPiece) == 0) {
        const size_t end = middle.find(' ', urlPiece.size());
        const std::string url = middle.substr(urlPiece.size(), end - urlPiece.size());
        if (!IsAcceptedDownloadUrl(url)) std::abort();
        middle.erase(0, end == std::string::npos ? middle.size() : end);
    }
    if (middle.find("-downloadurl=") != std::string::npos) std::abort();
    for (size_t at = middle.find(kSwitchUrl); at != std::string::npos;
         at = middle.find(kSwitchUrl, at + 1)) {
        const size_t start = at > 0 && middle[at - 1] == '-' ? at - 1 : at;
        if (start == 0 || IsBlank(middle[start - 1])) std::abort();
    }

    // Each value of the control's own switches alone: with the switch's own
    // text masked (its value then starts a word), no word is a game switch.
    struct TOwnValue {
        NarrowString TLaunchProperties::*value;
        const char* own;  // the control's switch text in the piece
    };
    const TOwnValue own[] = {
        {&TLaunchProperties::options, "-options="},
        {&TLaunchProperties::anonymousScores, "-anon "},
        {&TLaunchProperties::hideLogos, "-hidelogo "},
    };
    for (const TOwnValue& v : own) {
        TLaunchProperties alone;
        alone.*v.value = properties.*v.value;
        alone.tpz = NarrowString(u"1");
        std::string piece = Middle(BuildGameCommandLine(alone, 0x1a2b, kBrowser), true);
        if (piece.empty()) continue;
        const size_t at = piece.find(v.own);
        if (at == std::string::npos || at > 2) std::abort();
        piece.replace(at, std::strlen(v.own), std::strlen(v.own), ' ');
        if (HoldsSwitchWord(piece)) std::abort();
    }

    const std::string name = properties.options.Get();
    std::string path;
    if (IsSafeArchiveName(name) && JoinExtractPath("C:\\t\\x\\", name, &path)) {
        if (path.find("\\..\\") != std::string::npos || path.find(':', 2) != std::string::npos ||
            path.size() >= kMaxPathBytes) {
            std::abort();
        }
    }
    return 0;
}
