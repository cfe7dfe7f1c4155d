// The high-score client's local store: per game mode the player profiles'
// finished games, per player profile the remembered service account, kept in
// "user:hiscore.dat" when the client is persistent.
//
// File: the XML text with its NUL, enciphered (no base64), then one
// enciphered 8-byte block holding HiscoreChecksum of the enciphered text as
// 4 little-endian bytes.
#include <string>
#include <vector>

#include "framework/core/ByteOrder.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/Guid.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TXmlNode.h"
#include "framework/core/TraceLog.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {
const char kLocalFile[] = "user:hiscore.dat";
const char kXmlDeclaration[] = "<?xml version=\"1.0\"?>\n";
// The 4 checksum bytes fill a whole block once enciphered, as Blowfish works on 8 bytes at a time.
const int32_t kChecksumBlock = 8;
// A local file larger than this is not the game's (500 records per mode).
const int32_t kLocalFileMax = 64 * 1024 * 1024;

void SetIfNotEmpty(TXmlNode* node, const char* name, const str& value) {
    if (!value.IsEmpty()) node->SetAttribute(name, value);
}
}  // namespace

// Equal scores share a rank and the ranks after them skip ahead: 900, 700, 700, 500 get 1, 2, 2,
// 4. The comparison is with the record just before, so the records must already be in falling
// order.
void RankHiscoreTable(HiscoreTable& table) {
    for (size_t i = 0; i < table.records.size(); ++i) {
        HiscoreRecord& record = table.records[i];
        if (i > 0 && record.score == table.records[i - 1].score) {
            record.rank = table.records[i - 1].rank;
        } else {
            record.rank = static_cast<int32_t>(i + 1);
        }
    }
}

// XORs byte i into lane i % 4 of the sum. The bytes 1, 2, 3, 4, 5 give 0x04030201 after four and
// 0x04030204 after the fifth, which falls on the lowest lane again. A length of 0 gives 0.
uint32_t HiscoreChecksum(const uint8_t* data, int32_t length) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < length; ++i) sum ^= static_cast<uint32_t>(data[i]) << (8 * (i % 4));
    return sum;
}

// The result points into the map, so changes through it are changes to the store even though the
// method is const. A missing table is not created.
HiscoreTable* TQvHiscores::FindLocalTable(const str& type) const {
    auto found = mPrivate->localTables.find(type);
    return found == mPrivate->localTables.end() ? nullptr : &found->second;
}

// Gives the first match, which is the highest while the records are in falling order. The pointer
// goes into the vector, so it must not be kept across AddLocalScore, whose insert and erase move
// the records.
HiscoreRecord* TQvHiscores::FindUnsubmittedScore(HiscoreTable* table, const char* name) const {
    if (table == nullptr || name == nullptr) return nullptr;
    for (HiscoreRecord& record : table->records) {
        if (!record.submitted && record.name == str(name)) return &record;
    }
    return nullptr;
}

void TQvHiscores::AddLocalScore(int32_t score, bool bestOnly, const char* gameData,
                                const char* serverData) {
    TQvHiscoresPrivate& p = *mPrivate;
    HiscoreRecord entry;
    entry.score = score;
    entry.name = p.playerName;
    entry.gameData = gameData ? gameData : "";
    entry.serverData = serverData ? serverData : "";
    entry.version = p.version;
    entry.anonymous = true;
    entry.submitted = false;
    entry.id = NewGuidString();

    HiscoreTable* table = FindLocalTable(p.gameType);
    if (table == nullptr) {
        HiscoreTable& created = p.localTables[p.gameType];
        created.name = p.gameType;
        entry.rank = 1;
        created.records.push_back(entry);
        SaveLocal();
        return;
    }
    std::vector<HiscoreRecord>& records = table->records;
    if (bestOnly) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].name != p.playerName) continue;
            // With bestOnly a new score must beat the player's stored one; an equal score leaves
            // the list unchanged.
            if (score <= records[i].score) {
                SaveLocal();
                return;
            }
            // The new record takes over the id, so FindPlayerServerEntry still finds a service
            // entry sent under it: an entry of 700 matches the local 900 that replaced it. The old
            // record is erased so that the player is not listed twice.
            entry.id = records[i].id;
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // Skips equal scores too, so the earlier game stays ahead: a second 700 added to 900, 700, 500
    // goes to index 2. A place past the limit means the score is too low to be kept, and an insert
    // into a full list pushes the lowest out.
    size_t at = 0;
    while (at < records.size() && records[at].score >= score) ++at;
    if (at < static_cast<size_t>(kMaxLocalScores)) {
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), entry);
        if (records.size() > static_cast<size_t>(kMaxLocalScores)) records.resize(kMaxLocalScores);
    }
    RankHiscoreTable(*table);
    SaveLocal();
}

// Both texts must be non-empty; otherwise the player's account is removed rather than half stored.
void TQvHiscores::SetAccount(const char* username, const char* password) {
    TQvHiscoresPrivate& p = *mPrivate;
    if (username && username[0] && password && password[0]) {
        HiscoreAccount& account = p.accounts[p.playerName];
        account.player = p.playerName;
        account.username = username;
        account.password = password;
    } else {
        p.accounts.erase(p.playerName);
    }
    SaveLocal();
}

bool TQvHiscores::GetAccount(str* username, str* password) const {
    auto found = mPrivate->accounts.find(mPrivate->playerName);
    if (found == mPrivate->accounts.end()) return false;
    if (username) *username = found->second.username;
    if (password) *password = found->second.password;
    return true;
}

// A file that is absent, too short, too long, cut off while reading or wrong in its checksum is
// ignored as a whole, and the tables stay as they were, so a new client starts empty. Nothing is
// parsed before the checksum has matched.
void TQvHiscores::LoadLocal() {
    TQvHiscoresPrivate& p = *mPrivate;
    std::vector<uint8_t> data;
    {
        TFile file;
        if (!file.Open(kLocalFile, kFileReadBinary)) return;
        int32_t length = file.Length();
        if (length <= kChecksumBlock || length > kLocalFileMax) return;
        data.resize(static_cast<size_t>(length));
        if (file.Read(data.data(), length) != length) return;
    }
    const int32_t textBytes = static_cast<int32_t>(data.size()) - kChecksumBlock;
    const uint32_t checksum = HiscoreChecksum(data.data(), textBytes);
    std::vector<uint8_t> text = p.cipher.DecryptBuffer(data.data(), textBytes);
    std::vector<uint8_t> stored = p.cipher.DecryptBuffer(data.data() + textBytes, kChecksumBlock);
    uint32_t storedSum = 0;
    if (stored.size() >= 4) {
        storedSum = ReadLe32(stored.data());
    }
    if (stored.size() < 4 || storedSum != checksum) {
        TraceLog("HiScores: Checksum did not match! Ignoring saved score data.\n");
        return;
    }
    // SaveLocal enciphers the text with its NUL; stopping there drops any block padding that
    // follows it.
    size_t textLength = 0;
    while (textLength < text.size() && text[textLength] != 0) ++textLength;
    TXmlNode document;
    document.LoadFromBuffer(text.data(), static_cast<int32_t>(textLength));
    for (TXmlNode* node : document.GetChildren()) {
        if (node->GetName() == str("user")) {
            HiscoreAccount account;
            account.player = node->GetAttribute("player");
            account.username = node->GetAttribute("name");
            account.password = node->GetAttribute("pass");
            p.accounts[account.player] = account;
        } else if (node->GetName() == str("score") && node->FindChild("row") != nullptr) {
            HiscoreTable table;
            table.name = node->GetAttribute("name");
            for (TXmlNode* row : node->GetChildren()) {
                if (row->GetName() != str("row")) continue;
                HiscoreRecord record;
                record.rank = row->GetAttribute("rank").ToInt();
                record.score = row->GetAttribute("score").ToInt();
                record.submitted = row->GetAttribute("submit").ToInt() > 0;
                record.id = row->GetAttribute("guid");
                record.name = row->GetAttribute("name");
                record.gameData = row->GetAttribute("gameData");
                record.serverData = row->GetAttribute("serverData");
                record.version = row->GetAttribute("version");
                // Not stored in the file; AddLocalScore gives local records the same value.
                record.anonymous = true;
                table.records.push_back(record);
            }
            p.localTables[table.name] = table;
        }
    }
}

void TQvHiscores::SaveLocal() {
    TQvHiscoresPrivate& p = *mPrivate;
    // LoadLocal has no such test, so a client that is not persistent still reads the stored games
    // but keeps its own in memory.
    if (!p.persistent) return;
    // Built in one pass (a str append copies to the exact new size).
    std::string text = kXmlDeclaration;
    for (const auto& entry : p.accounts) {
        // The password stays in memory only: the file keeps who plays under
        // which account, not the secret itself.
        TXmlNode user("user");
        user.SetAttribute("player", entry.second.player);
        user.SetAttribute("name", entry.second.username);
        text += user.ToString().CStr();
    }
    for (const auto& entry : p.localTables) {
        TXmlNode table("score");
        table.SetAttribute("name", entry.first);
        for (const HiscoreRecord& record : entry.second.records) {
            TXmlNode* row = table.AddChild("row");
            row->SetAttribute("rank", record.rank);
            row->SetAttribute("score", record.score);
            // LoadLocal reads a value above 0 as submitted.
            row->SetAttribute("submit", record.submitted ? 1 : 0);
            SetIfNotEmpty(row, "guid", record.id);
            SetIfNotEmpty(row, "name", record.name);
            SetIfNotEmpty(row, "gameData", record.gameData);
            SetIfNotEmpty(row, "serverData", record.serverData);
            SetIfNotEmpty(row, "version", record.version);
        }
        text += table.ToString().CStr();
    }
    // The size + 1 takes in the NUL at which LoadLocal ends the text.
    std::vector<uint8_t> body = p.cipher.EncryptBuffer(
        reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<int32_t>(text.size() + 1));
    // Taken over the enciphered text before the tail is added: the same bytes LoadLocal sums when
    // it leaves off the last block.
    const uint32_t sum = HiscoreChecksum(body.data(), static_cast<int32_t>(body.size()));
    uint8_t sumBytes[4];
    WriteLe32(sumBytes, sum);
    std::vector<uint8_t> tail = p.cipher.EncryptBuffer(sumBytes, 4);
    body.insert(body.end(), tail.begin(), tail.end());
    // Replaced in one step: a crash never leaves half a store behind.
    WriteFileReplacing(kLocalFile, body.data(), static_cast<int32_t>(body.size()));
}
