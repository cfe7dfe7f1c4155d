// THighScoreService: what the high-score screen (THighScores.h) needs of the
// rest of the game, in one small interface: the high-score client's
// requests, tables and accounts, the options object's player and game mode,
// and the two high-score settings. The program's service forwards to the
// options object's client (TQvHiscores); tests install a fake.
// Main thread only.
#ifndef VELM_GAME_SERVICES_THIGHSCORESERVICE_H
#define VELM_GAME_SERVICES_THIGHSCORESERVICE_H

#include <cstdint>

#include "framework/core/str.h"

// Answers of Update (as the client gives them).
enum : int32_t { kHighScoreDone = 0, kHighScoreBusy = 1, kHighScoreFailed = 2 };

class THighScoreService {
public:
    virtual ~THighScoreService();

    // --- the client's requests (their results are only polled) -------------
    virtual void RequestCategoryInformation() = 0;
    // The server table of the category for the current game type.
    virtual void RequestScores(int32_t category) = 0;
    // The player's latest unsubmitted score; false when none was started.
    virtual bool SubmitScore(const char* user, const char* password, bool remember) = 0;
    virtual bool SubmitMedals(const char* medalXml, const char* user, const char* password,
                              bool remember) = 0;
    // kHighScoreBusy, kHighScoreDone (placed: a submitted score reached the
    // table) or kHighScoreFailed with the error text in buffer.
    virtual int32_t Update(char* buffer, int32_t size, bool* placed) = 0;

    // --- the client's tables ---------------------------------------------------
    // Categories received (0 before any).
    virtual int32_t GetCategoryCount() = 0;
    // NUL-terminated, cut to size - 1.
    virtual bool GetCategoryName(int32_t index, char* buffer, int32_t size) = 0;
    // Entries of the local table of the current game type, or of the last
    // server table.
    virtual int32_t GetScoreCount(bool local) = 0;
    // false for an index out of range; texts NUL-terminated and cut.
    virtual bool GetScore(bool local, int32_t index, int32_t* rank, char* name, int32_t nameSize,
                          bool* anonymous, int32_t* score, char* data, int32_t dataSize) = 0;
    // which 0: the player's first unsubmitted local entry; 1: the player's
    // entry in the last server table. Its score and the rank it holds (a
    // server entry's rank repeats on ties and may count a larger table).
    virtual bool GetPlayerScore(int32_t which, int32_t* score, int32_t* rank) = 0;
    // The index in the last server table of the player's entry (the entry
    // GetPlayerScore 1 answers, shown in row index + 1); -1 when there is
    // none.
    virtual int32_t GetPlayerServerIndex() = 0;
    // The current player's stored account; false when none.
    virtual bool GetAccount(str* username, str* password) = 0;
    // Both non-empty: stores the account; otherwise removes it.
    virtual void SetAccount(const char* username, const char* password) = 0;

    // --- the options object ----------------------------------------------------
    // 0 story, 1 free play, 2 web story.
    virtual int32_t GetCurrentGameMode() = 0;
    virtual void SetCurrentGameMode(int32_t mode) = 0;
    virtual str GetCurrentUserName() = 0;
    virtual int32_t GetNumUsers() = 0;
    // The medal records of the mask's bits 0-14.
    virtual str BuildMedalXml(uint32_t mask) = 0;

    // --- settings ----------------------------------------------------------------
    // High scores are kept locally only (no global view).
    virtual bool IsLocalOnly() = 0;
    // Scores are submitted without an account.
    virtual bool IsAnonymous() = 0;
};

// The service the high-score screens use: the one installed, else the
// program's (TGameHighScoreService).
THighScoreService* GetHighScoreService();
// Installs service (not owned; null removes it) and returns the previous one.
THighScoreService* SetHighScoreService(THighScoreService* service);

#endif  // VELM_GAME_SERVICES_THIGHSCORESERVICE_H
