// The game's checks of outside text: string-table labels used as number
// formats (extra tables may come from the user and common folders) and quest
// files of the common folder. The first byte picks which; the rest is the
// label text or the quest file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TMemoryFile.h"
#include "game/services/GameText.h"
#include "game/services/QuestLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        static const uint32_t kNumbers[] = {4294967295u, 0, 7, 1000};
        str out;
        FormatNumbers(rest.c_str(), kNumbers, static_cast<int>(data[0] >> 1) % 5, out);
    } else {
        RegisterMemoryFile("common:fuzz/quest.keq", rest.data(), static_cast<int32_t>(rest.size()));
        const str result = kesLoadQuests();
        RegisterMemoryFile("common:fuzz/quest.keq", nullptr, 0);
        // Whatever the file holds, the result is a table constructor.
        const char* text = result.CStr();
        if (text[0] != '{') __builtin_trap();
    }
    return 0;
}
