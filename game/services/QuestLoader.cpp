/*
 * Collects the script names that quest add-ons declare and joins them into one piece of script
 * text. kesLoadQuests walks the file-name map: a name must pass the extension check, the file must
 * parse to a file attribute for this game, and that attribute must pass the literal check. Failing
 * a stage skips that file and the walk goes on.
 */
#include "game/services/QuestLoader.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TDirectoryIterator.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TFileData.h"
#include "framework/core/files/TXmlNode.h"

const char kQuestGameId[] = "'velmora2'";

namespace {
const char kCommonPrefix[] = "common:";
const char kQuestExtension[] = ".keq";
const char kQuestElement[] = "questfile";

bool EndsWith(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t endLength = strlen(end);
    return length >= endLength && memcmp(text + length - endLength, end, endLength) == 0;
}

// The name as it is written in its folder: the map keeps names in lower
// case, and ".keq" counts only in small letters. Files of packages and
// memory blocks keep the map's name.
bool IsQuestFileName(const str& key) {
    if (!EndsWith(key.CStr(), kQuestExtension)) return false;
    const str location = ResolveFileName(key, true);
    const char first = location.IsEmpty() ? '\0' : location.CStr()[0];
    if (first == kPackageSliceMark || first == kMemoryBlockMark) return true;
    const int32_t slash = location.FindChar('/', str::kBackwards, 0);
    const str folder = slash >= 0 ? location.Substring(0, slash) : str(".");
    const str lowerName = slash >= 0 ? location.Substring(slash + 1, -1) : location;
    TDirectoryIterator listing(folder.CStr());
    str name;
    bool isFolder = false;
    while (listing.Next(&name, &isFolder)) {
        str lower = name;
        lower.ToLower();
        // The spelling in the folder decides: a file stored as "Hunt.KEQ" has the key "hunt.keq",
        // which passes the first test, but is refused here.
        if (!isFolder && lower == lowerName) return EndsWith(name.CStr(), kQuestExtension);
    }
    return false;
}

// The file attribute of an accepted quest file, else "".
str ReadQuestFile(const str& name) {
    TFile file;
    if (!file.Open(name, kFileReadText)) return str();
    const int32_t length = file.Length();
    if (length <= 0) return str();
    // The extra char is for the terminator, which goes after what was really read; a failed read
    // leaves an empty text.
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(length) + 1]);
    const int32_t read = file.Read(text.get(), length);
    text[read > 0 ? read : 0] = '\0';
    TXmlNode document;
    document.LoadFromString(text.get());
    const TXmlNode* quest = document.FindChild(kQuestElement);
    if (quest == nullptr || quest->GetAttribute("game") != str(kQuestGameId)) return str();
    return quest->GetAttribute("file");
}
}  // namespace

bool IsPlainQuestLiteral(const char* value) {
    const size_t length = strlen(value);
    // Three is the shortest length with something between the quotes, so a bare pair of quotes is
    // refused.
    if (length < 3 || value[0] != '\'' || value[length - 1] != '\'') return false;
    const std::string inside(value + 1, length - 2);
    if (inside.find("..") != std::string::npos) return false;
    // Unsigned, so that bytes from 0x80 up do not count as negative values below 0x20.
    for (unsigned char c : inside) {
        if (c == '\'' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

str kesLoadQuests() {
    std::string result = "{";
    str cursor;
    // The cursor is both the name found and the place the walk goes on from, so the body must not
    // change it.
    while (FindNextFileName(kCommonPrefix, cursor, true)) {
        if (!IsQuestFileName(cursor)) continue;
        const str file = ReadQuestFile(cursor);
        if (file.IsEmpty() || !IsPlainQuestLiteral(file.CStr())) continue;
        // The attribute still has its quotes and goes in as it is: 'a' and 'b' give {'a','b',}.
        result += file.CStr();
        result += ",";
    }
    result += "}";
    return str(result.c_str());
}
