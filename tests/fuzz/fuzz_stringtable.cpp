// String-table workbooks (plain or "ZXML") on any bytes, then every stored
// text substituted with arguments taken from the table itself.
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "framework/core/files/TStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    TStringTable table;
    table.SetQuiet(true);
    table.LoadFromBuffer(data, static_cast<int32_t>(size));
    std::vector<str> texts;
    for (const auto& entry : table.GetStrings()) {
        texts.push_back(entry.second);
        if (texts.size() >= 64) break;
    }
    int n = 0;
    for (const auto& entry : table.GetStrings()) {
        str args[5];
        for (int i = 0; i < 5 && !texts.empty(); ++i) args[i] = texts[(n + i) % texts.size()];
        table.GetString(entry.first, args[0], args[1], args[2], args[3], args[4]);
        if (++n >= 64) break;
    }
    std::list<str> labels;
    table.CollectFlashLabels(labels);
    return 0;
}
