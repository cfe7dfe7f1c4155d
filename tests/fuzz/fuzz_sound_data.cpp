// Bytes as a sound held in memory (decoded whole when short) and as a sound
// decoded on demand, each read through a looped spooler for a few regions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/audio/TMemSpooler.h"
#include "framework/audio/TSoundData.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TMemoryFile.h"

namespace {
const int32_t kRegionBytes = 8192;
const int kRegions = 4;

void ReadLooped(const std::shared_ptr<TSoundData>& data) {
    TMemSpooler spooler(data);
    std::vector<uint8_t> region(kRegionBytes);
    for (int i = 0; i < kRegions; ++i) {
        int32_t count = 0;
        if (!spooler.Read(kRegionBytes, region.data(), &count, true)) break;
    }
    spooler.Rewind();
    spooler.Seek(0.25f);
    int32_t count = 0;
    spooler.Read(kRegionBytes, region.data(), &count, false);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    RegisterMemoryFile("fuzz.ogg", bytes, static_cast<int32_t>(size));
    for (bool streamFromFile : {false, true}) {
        std::shared_ptr<TSoundData> data = std::make_shared<TSoundData>();
        if (data->Open(FileOpen("fuzz.ogg", kFileReadBinary), streamFromFile)) ReadLooped(data);
    }
    RegisterMemoryFile("fuzz.ogg", nullptr, 0);
    return 0;
}
