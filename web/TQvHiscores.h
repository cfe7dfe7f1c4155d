// TQvHiscores: the game's client of the high-score web service. Fetches the
// score tables (categories) and a table's best scores, submits the player's
// finished games and medals, and keeps the player's own results and service
// accounts in local tables ("user:hiscore.dat" when persistent).
//
// Requests are form-encoded GET requests through TSimpleHttp, or calls into
// the optional server library (HiscoreServerAbi.h) when it is present; the
// score and medal records travel as XML enciphered with the game's key, in
// base64. Update polls the request in flight. Main thread only.
#ifndef VELM_WEB_TQVHISCORES_H
#define VELM_WEB_TQVHISCORES_H

#include <cstdint>

#include "framework/core/str.h"
#include "web/HiscoreTypes.h"

struct TQvHiscoresPrivate;
class TXmlNode;

// The service address unless "hiscoreserver.txt" names another.
extern const char kDefaultHiscoreAddress[];
// Texts of the client.
extern const char kHiscoreConnectError[];     // no message and no default error
extern const char kHiscoreBadGameMode[];
extern const char kHiscoreNoCategories[];
// The service's answer to a failed login.
extern const char kHiscoreBadLogin[];

// What SetPlayerInfo sets.
enum THiscorePlayerInfo {
    kHiscoreLanguage = 0,
    kHiscorePlayerName = 1,
    kHiscoreGameType = 2
};

// Answers of Update.
enum THiscoreUpdate {
    kHiscoreFinished = 0,
    kHiscoreBusy = 1,
    kHiscoreFailed = 2
};

class TQvHiscores {
public:
    // Reads the settings, the local tables, the server library, the language
    // file and "hiscoreserver.txt". persistent: the local tables are saved.
    explicit TQvHiscores(bool persistent);
    ~TQvHiscores();
    TQvHiscores(const TQvHiscores&) = delete;
    TQvHiscores& operator=(const TQvHiscores&) = delete;

    void SetPlayerInfo(int32_t what, const char* value);

    void RequestCategoryInformation();
    void RequestScores(int32_t categoryIndex);
    // Sends the player's next unsubmitted local score; false when there is none.
    bool SubmitScore(const char* username, const char* password, bool remember);
    // false when any of the three texts is null.
    bool SubmitMedals(const char* medalXml, const char* username, const char* password,
                      bool remember);
    // 1 busy, 0 finished, 2 failed with the error text in buffer. placed (may
    // be null): a score submission placed in the service's table.
    int32_t Update(char* buffer, int32_t size, bool* placed);

    int32_t GetCategoryCount() const;
    bool GetCategoryName(int32_t index, char* buffer, int32_t size) const;
    int32_t GetScoreCount(bool local) const;
    bool GetScore(bool local, int32_t index, int32_t* rank, char* name, int32_t nameSize,
                  bool* anonymous, int32_t* score, char* data, int32_t dataSize) const;
    // 0: the player's unsubmitted local entry; 1: the player's entry in the
    // last server list.
    bool GetPlayerScore(int32_t which, int32_t* score, int32_t* rank, char* data,
                        int32_t size) const;
    // The index in the last server list of the player's entry (the one
    // GetPlayerScore 1 answers from); -1 when there is none. The entry's
    // rank need not be its place in the list (ties, overall ranks).
    int32_t FindPlayerServerEntry() const;

    // --- local store ---
    void AddLocalScore(int32_t score, bool bestOnly, const char* gameData, const char* serverData);
    void SetAccount(const char* username, const char* password);
    bool GetAccount(str* username, str* password) const;
    HiscoreTable* FindLocalTable(const str& type) const;
    HiscoreRecord* FindUnsubmittedScore(HiscoreTable* table, const char* name) const;
    void LoadLocal();
    void SaveLocal();

    // --- replies (public for tests and fuzzing) ---
    bool ParseReply(const char* text);
    bool ParseTables(const char* text);
    bool ParseScores(const char* text);

    // Read access for tests.
    const TQvHiscoresPrivate& GetPrivate() const { return *mPrivate; }

private:
    void LoadServerLibrary();
    void UnloadServerLibrary();
    void LoadLanguage();
    void ReadServerAddressFile();
    void BeginRequest();
    void SendRequest();
    bool ParseReplyInto(const char* text, TXmlNode& document, TXmlNode** hiscore);
    void CopyErrorText(char* buffer, int32_t size) const;
    str Encipher(const str& text);
    void RememberAccount(const char* username, const char* password, bool remember);

    TQvHiscoresPrivate* mPrivate;
};

#endif  // VELM_WEB_TQVHISCORES_H
