#include "control/ExtractionPaths.h"

const char kExtractFolderStem[] = "qv_Velmora2Web.1.0.0.10";
const char kCabinetFileName[] = "__game.cab";

std::string ExtractFolderName(uint32_t processId, uint32_t serial) {
    return std::string(kExtractFolderStem) + "-" + std::to_string(processId) + "-" +
           std::to_string(serial);
}

namespace {
// Reads a decimal number of 1 to 10 digits that fits 32 bits from text at
// *at; moves *at past it.
bool ReadDecimal(const std::string& text, size_t* at, uint32_t* value) {
    uint64_t number = 0;
    size_t digits = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
        number = number * 10 + static_cast<uint64_t>(text[*at] - '0');
        if (++digits > 10 || number > 0xFFFFFFFFu) return false;
        ++*at;
    }
    *value = static_cast<uint32_t>(number);
    return digits > 0;
}
}  // namespace

bool ParseExtractFolderName(const std::string& name, uint32_t* processId) {
    const std::string stem = std::string(kExtractFolderStem) + "-";
    if (name.compare(0, stem.size(), stem) != 0) return false;
    size_t at = stem.size();
    uint32_t id = 0;
    uint32_t serial = 0;
    if (!ReadDecimal(name, &at, &id) || at >= name.size() || name[at] != '-') return false;
    ++at;
    if (!ReadDecimal(name, &at, &serial) || at != name.size()) return false;
    *processId = id;
    return true;
}

bool IsSafeArchiveName(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool JoinExtractPath(const std::string& folder, const std::string& name, std::string* path) {
    if (folder.size() + name.size() + 1 > kMaxPathBytes) return false;
    *path = folder + name;
    return true;
}
