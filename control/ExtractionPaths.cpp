#include "control/ExtractionPaths.h"

const char kExtractFolderStem[] = "qv_Velmora2Web.1.0.0.10";
const char kCabinetFileName[] = "__game.cab";

std::string ExtractFolderName(uint32_t processId, uint32_t serial) {
    return std::string(kExtractFolderStem) + "-" + std::to_string(processId) + "-" +
           std::to_string(serial);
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
