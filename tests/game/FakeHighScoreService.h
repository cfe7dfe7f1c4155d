// A high-score service for the screen's tests: tables and categories set by
// the test, requests and account changes journalled, Update answering from
// a queue the test fills.
#ifndef VELM_TESTS_GAME_FAKEHIGHSCORESERVICE_H
#define VELM_TESTS_GAME_FAKEHIGHSCORESERVICE_H

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "game/services/THighScoreService.h"

class FakeHighScoreService : public THighScoreService {
public:
    struct Entry {
        std::string name;
        std::string data;
        int32_t score;
        bool anonymous;
    };
    struct Reply {
        int32_t result;
        std::string error;
        bool placed;
    };

    FakeHighScoreService() : mPrevious(SetHighScoreService(this)) {}
    ~FakeHighScoreService() override { SetHighScoreService(mPrevious); }

    void RequestCategoryInformation() override { calls.push_back("categories"); }
    void RequestScores(int32_t category) override {
        calls.push_back("scores " + std::to_string(category));
    }
    bool SubmitScore(const char* user, const char* password, bool remember) override {
        calls.push_back(std::string("submit ") + Text(user) + " " + Text(password) +
                        (remember ? " remember" : ""));
        return submitStarts;
    }
    bool SubmitMedals(const char* medals, const char* user, const char* password,
                      bool remember) override {
        calls.push_back(std::string("medals ") + Text(medals) + " " + Text(user) + " " +
                        Text(password) + (remember ? " remember" : ""));
        return submitStarts;
    }
    int32_t Update(char* buffer, int32_t size, bool* placed) override {
        if (replies.empty()) return kHighScoreBusy;
        const Reply reply = replies.front();
        replies.pop_front();
        snprintf(buffer, static_cast<size_t>(size), "%s", reply.error.c_str());
        *placed = reply.placed;
        return reply.result;
    }
    int32_t GetCategoryCount() override { return static_cast<int32_t>(categories.size()); }
    bool GetCategoryName(int32_t index, char* buffer, int32_t size) override {
        if (index < 0 || index >= GetCategoryCount()) return false;
        snprintf(buffer, static_cast<size_t>(size), "%s", categories[index].c_str());
        return true;
    }
    int32_t GetScoreCount(bool local) override {
        return static_cast<int32_t>((local ? localTable : serverTable).size());
    }
    bool GetScore(bool local, int32_t index, int32_t* rank, char* name, int32_t nameSize,
                  bool* anonymous, int32_t* score, char* data, int32_t dataSize) override {
        const std::vector<Entry>& table = local ? localTable : serverTable;
        if (index < 0 || index >= static_cast<int32_t>(table.size())) return false;
        const Entry& entry = table[index];
        *rank = index + 1;
        snprintf(name, static_cast<size_t>(nameSize), "%s", entry.name.c_str());
        snprintf(data, static_cast<size_t>(dataSize), "%s", entry.data.c_str());
        *anonymous = local || entry.anonymous;
        *score = entry.score;
        return true;
    }
    bool GetPlayerScore(int32_t which, int32_t* score, int32_t* rank) override {
        if (which == 0 && unsubmittedScore >= 0) {
            *score = unsubmittedScore;
            return true;
        }
        return false;
    }
    int32_t GetPlayerServerIndex() override { return ownServerPlace - 1; }
    bool GetAccount(str* username, str* password) override {
        if (accountUser.empty()) return false;
        *username = accountUser.c_str();
        *password = accountPassword.c_str();
        return true;
    }
    void SetAccount(const char* username, const char* password) override {
        calls.push_back(std::string("account ") + Text(username) + " " + Text(password));
    }
    int32_t GetCurrentGameMode() override { return mode; }
    void SetCurrentGameMode(int32_t value) override {
        mode = value;
        calls.push_back("mode " + std::to_string(value));
    }
    str GetCurrentUserName() override { return userName.c_str(); }
    int32_t GetNumUsers() override { return users; }
    str BuildMedalXml(uint32_t mask) override { return str::Format("xml%u", mask); }
    bool IsLocalOnly() override { return localOnly; }
    bool IsAnonymous() override { return anonymous; }

    static std::string Text(const char* text) { return text ? text : "(null)"; }

    std::vector<std::string> calls;
    std::deque<Reply> replies;
    std::vector<std::string> categories;
    std::vector<Entry> localTable;
    std::vector<Entry> serverTable;
    int32_t unsubmittedScore = -1;  // -1: none
    int32_t ownServerPlace = 0;     // 1-based; 0: not in the server table
    std::string accountUser;
    std::string accountPassword;
    int32_t mode = 0;
    std::string userName = "Ada";
    int32_t users = 1;
    bool submitStarts = true;
    bool localOnly = false;
    bool anonymous = false;

private:
    THighScoreService* mPrevious;
};

#endif  // VELM_TESTS_GAME_FAKEHIGHSCORESERVICE_H
