// THighScores: the window behind the high-score screen ("HighScores"). The
// layout builds its children; the window finds them by name and fills ten
// rows of one table at a time: the local table of the current game mode or
// the server table of one category. It switches views, modes and
// categories, scrolls by ten rows and submits scores and medals. Server
// work is asynchronous: a request is started on the high-score service and
// polled every kPollPeriod ms through the window's animation.
//
// Every text that comes from the service (names, game data, category
// names, errors) has its "<" neutralised before it reaches a text window,
// so no mark-up tag (a link pressing a button of the screen) can be
// smuggled in. The eleven script functions are globals of the window
// script bound to the most recently made window; the destructor sets them
// to nil. Main thread only.
#ifndef VELM_GAME_SCREENS_THIGHSCORES_H
#define VELM_GAME_SCREENS_THIGHSCORES_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class THighScoreService;

class THighScores : public TWindow {
    VELM_CLASS_DECL(THighScores)

public:
    // Pending requests.
    enum : int32_t {
        kNoRequest = 0,
        kCategoryRequest = 1,
        kScoreRequest = 2,
        kSubmitScoreRequest = 3,
        kSubmitMedalsRequest = 4
    };
    static const uint32_t kPollPeriod = 40;
    static const int kRowCount = 10;
    // Largest error text taken from the service (with its NUL).
    static const int32_t kErrorBufferSize = 512;
    static const int32_t kTextBufferSize = 64;

    // The creation function of the window type "HighScores" (the class id).
    static TWindow* Create();

    // The service (GetHighScoreService) and its two settings, then the
    // script functions.
    THighScores();
    ~THighScores() override;

    // The inherited operation, then the rows of the local table.
    void PostInit(TWindowStyle* style) override;
    // The poll step; answers whether a request is still pending.
    bool OnTaskAnimate() override;

    // --- script functions ----------------------------------------------------
    void ViewLocal(int32_t category);
    void ViewGlobal(int32_t category);
    void NextCategory();
    void PreviousCategory();
    void NextMode();
    void PreviousMode();
    // Sets gName, gUsername, gPassword, gRemember and gScore; answers "".
    str GetSubmitInfo();
    void SubmitScore(str name, str username, str password, bool remember);
    void SubmitMedals(uint32_t mask, str name, str username, str password, bool remember);
    void ScrollUp();
    void ScrollDown();

    // The row text of an entry: "formatServerData" with the name, the rank
    // title, the money and the weeks read from data ("%d-%09d-%09d"). A name
    // that begins with '%' gets a leading space, so the string table shows
    // it as it is instead of reading it as a label reference.
    static str FormatEntryName(str name, str data);
    // text with every "<" replaced, so it holds no mark-up tag.
    static str NeutraliseMarkup(str text);

    int32_t GetPendingRequest() const { return mPending; }
    int32_t GetCurrentCategory() const { return mCategory; }
    uint32_t GetFirstRow() const { return mFirstRow; }
    bool IsLocalView() const { return mLocalView; }

private:
    void SelectCategory(int32_t index);
    void BeginCategoryRequest();
    void BeginScoreRequest();
    void BeginRequest(int32_t request, const char* statusLabel);
    void RefreshHeader();
    void RefreshRows();
    void StepMode(int32_t step);

    THighScoreService* mService;  // not owned
    int32_t mPending;
    int32_t mCategory;
    uint32_t mFirstRow;
    bool mLocalView;
    bool mLocalOnly;
    bool mAnonymous;
};

#endif  // VELM_GAME_SCREENS_THIGHSCORES_H
