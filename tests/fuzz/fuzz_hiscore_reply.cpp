// The high-score client's reply parsers on any text, with the read-out that
// the high-score screen does after a successful parse.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/Settings.h"
#include "framework/core/TraceLog.h"
#include "web/TQvHiscores.h"

namespace {
TQvHiscores& Client() {
    static TQvHiscores* client = [] {
        SetLogFolder(nullptr);
        SetSetting("encryptionkey", "fuzz");
        TQvHiscores* made = new TQvHiscores(false);
        made->SetPlayerInfo(kHiscorePlayerName, "Ada");
        made->SetPlayerInfo(kHiscoreGameType, "story");
        made->AddLocalScore(100, true, "d", "");
        return made;
    }();
    return *client;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    TQvHiscores& client = Client();
    client.ParseReply(text.c_str());
    if (client.ParseTables(text.c_str())) {
        char name[64];
        for (int32_t i = 0; i < client.GetCategoryCount(); ++i) client.GetCategoryName(i, name, sizeof(name));
    }
    if (client.ParseScores(text.c_str())) {
        char name[32], gameData[32];
        int32_t rank, score;
        bool anonymous;
        for (int32_t i = 0; i < client.GetScoreCount(false); ++i) {
            client.GetScore(false, i, &rank, name, sizeof(name), &anonymous, &score, gameData,
                            sizeof(gameData));
        }
        client.GetPlayerScore(1, &score, &rank, gameData, sizeof(gameData));
    }
    return 0;
}
