// TGameHighScoreService: the program's high-score service: the options
// object's high-score client (TQvHiscores) and player, and the settings
// "hiscorelocal" and "hiscoreanon" through kesCheckConfig. Every call does
// nothing (or answers "none") while the options object or its client does
// not exist. Main thread only.
#ifndef VELM_GAME_SERVICES_TGAMEHIGHSCORESERVICE_H
#define VELM_GAME_SERVICES_TGAMEHIGHSCORESERVICE_H

#include "game/services/THighScoreService.h"

class TQvHiscores;

class TGameHighScoreService : public THighScoreService {
public:
    // The one the screens use when no other service is installed.
    static TGameHighScoreService* Instance();

    void RequestCategoryInformation() override;
    void RequestScores(int32_t category) override;
    bool SubmitScore(const char* user, const char* password, bool remember) override;
    bool SubmitMedals(const char* medalXml, const char* user, const char* password,
                      bool remember) override;
    int32_t Update(char* buffer, int32_t size, bool* placed) override;
    int32_t GetCategoryCount() override;
    bool GetCategoryName(int32_t index, char* buffer, int32_t size) override;
    int32_t GetScoreCount(bool local) override;
    bool GetScore(bool local, int32_t index, int32_t* rank, char* name, int32_t nameSize,
                  bool* anonymous, int32_t* score, char* data, int32_t dataSize) override;
    bool GetPlayerScore(int32_t which, int32_t* score, int32_t* rank) override;
    int32_t GetPlayerServerIndex() override;
    bool GetAccount(str* username, str* password) override;
    void SetAccount(const char* username, const char* password) override;
    int32_t GetCurrentGameMode() override;
    void SetCurrentGameMode(int32_t mode) override;
    str GetCurrentUserName() override;
    int32_t GetNumUsers() override;
    str BuildMedalXml(uint32_t mask) override;
    bool IsLocalOnly() override;
    bool IsAnonymous() override;

private:
    // The options object's client, or null.
    static TQvHiscores* Client();
};

#endif  // VELM_GAME_SERVICES_TGAMEHIGHSCORESERVICE_H
