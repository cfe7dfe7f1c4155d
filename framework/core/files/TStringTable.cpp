#include "framework/core/files/TStringTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TFile.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/XmlReader.h"
#include "framework/core/files/ZxmlBlock.h"

const char kMissingString[] = "#####";

namespace {

const char kRowTag[] = "<Row";
const char kDataTag[] = "<Data";
const char kFlashPrefix[] = "FLASH_";
const char kFlashPattern[] = "flash%2d_%2d";
const char kExtraTablePrefixes[][8] = {"user:", "common:"};
const char kExtraTableStart[] = "string";
const char kExtraTableExtension[] = ".xml";
// No workbook comes near this; a larger file is not read.
const int32_t kMaxWorkbookFileSize = 64 * 1024 * 1024;
const int32_t kArgumentCount = 5;

// The first occurrence of what in text[from, end), or npos. Searching only up
// to the end of a row keeps the scan of a workbook linear: a workbook of rows
// without cells must not search the rest of the text for every row.
size_t FindWithin(std::string_view text, std::string_view what, size_t from, size_t end) {
    if (from >= end) return std::string_view::npos;
    size_t found = text.substr(0, end).find(what, from);
    return found;
}

// The text of the cell whose "<Data" starts at data: the bytes between the
// '>' that closes the start tag and the next '<', entity-decoded. Nothing
// is read past rowEnd.
str CellText(std::string_view text, size_t data, size_t rowEnd) {
    size_t open = FindWithin(text, ">", data + std::strlen(kDataTag), rowEnd);
    if (open == std::string_view::npos) return str();
    size_t start = open + 1;
    size_t close = FindWithin(text, "<", start, rowEnd);
    if (close == std::string_view::npos) close = rowEnd;
    std::string decoded;
    DecodeXmlEntities(text.data() + start, close - start, decoded, nullptr);
    return str(decoded.data(), static_cast<int32_t>(decoded.size()));
}

}  // namespace

TStringTable::TStringTable() : mQuiet(false) {}

TStringTable::~TStringTable() {}

bool TStringTable::Load(str name) {
    mStrings.clear();
    return LoadFile(name);
}

bool TStringTable::LoadFile(str name) {
    TFile file;
    if (!file.Open(name, kFileReadBinary)) return false;
    int32_t length = file.Length();
    if (length <= 0 || length > kMaxWorkbookFileSize) return true;
    std::vector<char> bytes(static_cast<size_t>(length));
    bytes.resize(static_cast<size_t>(file.Read(bytes.data(), length)));
    file.Close();
    LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

void TStringTable::LoadFromBuffer(const void* data, int32_t size) {
    if (!data || size <= 0) return;
    if (IsZxmlBlock(data, static_cast<size_t>(size))) {
        std::vector<char> text;
        if (InflateZxmlBlock(data, static_cast<size_t>(size), text)) {
            ScanWorkbook(text.data(), text.size());
        }
        return;
    }
    ScanWorkbook(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Each "<Row" starts a row that runs to the next "<Row" (or the end). Its
// first "<Data" cell is the label (a row without one is skipped), the next
// one the text (empty when there is none); further cells are ignored.
void TStringTable::ScanWorkbook(const char* data, size_t length) {
    std::string_view text(data, length);
    const size_t rowTagLength = std::strlen(kRowTag);
    const size_t dataTagLength = std::strlen(kDataTag);
    size_t row = text.find(kRowTag);
    while (row != std::string_view::npos) {
        size_t next = text.find(kRowTag, row + rowTagLength);
        size_t rowEnd = next == std::string_view::npos ? length : next;
        size_t labelCell = FindWithin(text, kDataTag, row + rowTagLength, rowEnd);
        if (labelCell != std::string_view::npos) {
            str label = CellText(text, labelCell, rowEnd);
            size_t textCell = FindWithin(text, kDataTag, labelCell + dataTagLength, rowEnd);
            str value;
            if (textCell != std::string_view::npos) value = CellText(text, textCell, rowEnd);
            mStrings[label] = value;
        }
        row = next;
    }
}

void TStringTable::LoadExtraFiles() {
    for (const char* prefix : kExtraTablePrefixes) {
        int32_t prefixLength = static_cast<int32_t>(std::strlen(prefix));
        str name;
        while (FindNextFileName(str(prefix), name, false)) {
            str rest = name.Substring(prefixLength, -1);
            if (StartsWith(rest, kExtraTableStart) && rest.Find(str(kExtraTableExtension), 0, 0) >= 0) {
                LoadFile(name);
            }
        }
    }
}

bool TStringTable::Lookup(str label, str& text) const {
    auto found = mStrings.find(label);
    if (found == mStrings.end()) return false;
    text = found->second;
    return true;
}

str TStringTable::GetString(str label, str a1, str a2, str a3, str a4, str a5) {
    const str args[kArgumentCount] = {a1, a2, a3, a4, a5};
    str text;
    str out;
    if (Lookup(label, text) && Substitute(text, args, out)) return out;
    if (!mQuiet) TraceLog(" ##### : Missing string for label '%s'", label.CStr());
    return str(kMissingString);
}

// Walks the template copying characters. After a '%' the characters up to
// the next '%' are the reference: "" gives "%", digits name an argument
// (1..5), anything else a label whose text is copied unsubstituted. An
// argument beginning with '%' must be "%%" (gives "%") or "%label%" (gives
// that label's text). When no closing '%' follows, the rest of the template
// is the reference and the walk goes on right after the opening '%'.
bool TStringTable::Substitute(const str& text, const str* args, str& out) const {
    const char* t = text.CStr();
    const int32_t n = text.Length();
    std::string result;
    int32_t i = 0;
    while (i < n) {
        if (t[i] != '%') {
            result.push_back(t[i++]);
            continue;
        }
        int32_t j = i + 1;
        bool digits = true;
        while (j < n && t[j] != '%') {
            if (t[j] < '0' || t[j] > '9') digits = false;
            ++j;
        }
        str reference(t + i + 1, j - i - 1);
        str quoted;
        if (reference.IsEmpty()) {
            result.push_back('%');
        } else if (digits) {
            int32_t number = reference.Length() > 9 ? 0 : reference.ToInt();
            if (number < 1 || number > kArgumentCount) return false;
            const str& arg = args[number - 1];
            int32_t argLength = arg.Length();
            if (arg.CharAt(0) != '%') {
                result.append(arg.CStr(), static_cast<size_t>(argLength));
            } else if (arg == str("%%")) {
                result.push_back('%');
            } else if (argLength >= 3 && arg.CharAt(argLength - 1) == '%' &&
                       Lookup(arg.Substring(1, argLength - 2), quoted)) {
                result.append(quoted.CStr(), static_cast<size_t>(quoted.Length()));
            } else {
                return false;
            }
        } else if (Lookup(reference, quoted)) {
            result.append(quoted.CStr(), static_cast<size_t>(quoted.Length()));
        } else {
            return false;
        }
        i = j < n ? j + 1 : i + 1;
    }
    out = str(result.data(), static_cast<int32_t>(result.size()));
    return true;
}

void TStringTable::CollectFlashLabels(std::list<str>& out) {
    for (const auto& entry : mStrings) {
        if (StartsWith(entry.first, kFlashPrefix)) out.push_back(entry.first);
    }
    for (const auto& entry : mStrings) {
        int first = 0;
        int second = 0;
        if (std::sscanf(entry.first.CStr(), kFlashPattern, &first, &second) >= 1) {
            out.push_back(entry.first);
        }
    }
}
