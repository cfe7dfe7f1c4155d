// The browser control's launch texts on any page values and archive names:
// whatever the page gives, the command line (as the started program reads it,
// up to its first 0x00) keeps the control's own window and host switches and
// holds no reserved switch, and a name taken from the archive never leaves the
// extraction folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/ExtractionPaths.h"
#include "control/GameCommandLine.h"

namespace {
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
    const std::string line = BuildGameCommandLine(properties, 0x1a2b, "C:\\B.EXE");
    // The process is started with the line as a C string: what it reads ends
    // at the first 0x00, so there must be none before the end.
    const std::string read(line.c_str());
    if (read != line) std::abort();
    const std::string head = "velmtwoweb.exe -wnd=1a2b";
    if (read.compare(0, head.size(), head) != 0) std::abort();
    std::string middle = read.substr(head.size());
    // The control's own last switch: " -tpz" with TPZ, else the host program.
    const std::string tail = properties.tpz.IsEmpty() ? " -host=C:\\B.EXE" : " -tpz";
    if (middle.size() < tail.size() ||
        middle.compare(middle.size() - tail.size(), tail.size(), tail) != 0) {
        std::abort();
    }
    middle.resize(middle.size() - tail.size());
    // The address piece comes first, one word; no other piece names an address.
    const std::string urlPiece = " -url=";
    if (middle.compare(0, urlPiece.size(), urlPiece) == 0) {
        const size_t end = middle.find(' ', urlPiece.size());
        const std::string url = middle.substr(urlPiece.size(), end - urlPiece.size());
        if (!IsAcceptedDownloadUrl(url) || HoldsControlOnlySwitch(url)) std::abort();
        middle.erase(0, end == std::string::npos ? middle.size() : end);
    }
    // The control's own switch texts (the options piece opens the rest, the
    // scores piece is " -anon <value>") are masked; what is left, page values
    // only, holds no switch the game reads.
    std::string masked = middle;
    for (const char* own : {" -options=", " \"-options="}) {
        const std::string text(own);
        if (masked.compare(0, text.size(), text) == 0) {
            masked.replace(text.size() - 8, 8, 8, '#');  // "options="
            break;
        }
    }
    if (!properties.anonymousScores.IsEmpty()) {
        const size_t at = masked.find(" -anon ");
        if (at != std::string::npos) masked.replace(at + 1, 5, 5, '#');
    }
    if (HoldsReservedSwitch(masked)) std::abort();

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
