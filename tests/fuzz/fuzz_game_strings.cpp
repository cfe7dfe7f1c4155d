// The game string table on outside workbooks: the input is a list of labels
// (one a line, up to 16) and, after a NUL byte, the workbook the table
// loads. Every lookup must end, whatever references the texts make (to
// themselves, in cycles, doubling), with a text no longer than the longest
// of the cap and the stored texts. A stored text is at most as long as the
// workbook's text: the workbook itself, or what a "ZXML" block says it
// inflates to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/files/TMemoryFile.h"
#include "game/TGameStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string labels = split == std::string::npos ? input : input.substr(0, split);
    const std::string workbook = split == std::string::npos ? std::string() : input.substr(split + 1);
    RegisterMemoryFile("common:fuzz/strings.xml", workbook.data(), static_cast<int32_t>(workbook.size()));
    size_t longest = workbook.size();
    if (workbook.size() >= 12 && workbook.compare(0, 4, "ZXML") == 0) {
        const uint8_t* n = reinterpret_cast<const uint8_t*>(workbook.data()) + 8;
        longest = std::max<size_t>(longest, uint32_t(n[0]) | uint32_t(n[1]) << 8 | uint32_t(n[2]) << 16 |
                                                uint32_t(n[3]) << 24);
    }
    {
        TGameStringTable table;
        table.LoadWorkbook("common:fuzz/strings.xml");
        size_t at = 0;
        for (int count = 0; count < 16 && at <= labels.size(); ++count) {
            size_t end = labels.find('\n', at);
            if (end == std::string::npos) end = labels.size();
            const str text = table.GetString(str(labels.substr(at, end - at).c_str()));
            if (static_cast<size_t>(text.Length()) > longest + TGameStringTable::kMaxTextLength)
                __builtin_trap();
            at = end + 1;
        }
    }
    RegisterMemoryFile("common:fuzz/strings.xml", nullptr, 0);
    return 0;
}
