// The high-score client's value types: score entries, tables, categories and
// remembered service accounts.
#ifndef VELM_WEB_HISCORETYPES_H
#define VELM_WEB_HISCORETYPES_H

#include <cstdint>
#include <vector>

#include "framework/core/str.h"

// One score entry, in server lists and local tables alike.
struct HiscoreRecord {
    int32_t rank = 0;
    int32_t score = 0;
    str name;        // player or account name
    str gameData;    // the game's own text for the score
    str serverData;  // extra XML sent with the score (the medal elements)
    str version;     // the game's version when the score was made
    bool anonymous = false;
    bool submitted = false;  // local tables only
    str id;          // 32 lower-case hexadecimal digits
};

// A list of entries ordered by score from the highest; name is the game-mode
// type.
struct HiscoreTable {
    str name;
    std::vector<HiscoreRecord> records;
    int32_t Count() const { return static_cast<int32_t>(records.size()); }
};

struct HiscoreCategory {
    str tableId;      // sent as the "table" parameter
    str displayName;
};

// The service account remembered for a player profile.
struct HiscoreAccount {
    str player;
    str username;
    str password;
};

// Most records a local table keeps.
const int32_t kMaxLocalScores = 500;

// Standard competition ranking over a table's order: equal scores share the
// rank of the first of them; otherwise the rank is the position from 1.
void RankHiscoreTable(HiscoreTable& table);

// The damage check of the local store: byte i of data is XORed into byte
// (i mod 4) of a 32-bit value that starts at 0, byte 0 least significant.
uint32_t HiscoreChecksum(const uint8_t* data, int32_t length);

#endif  // VELM_WEB_HISCORETYPES_H
