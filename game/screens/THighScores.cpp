/*
 * Shows a local or a server score table page by page and drives the requests that fill it. A
 * request records its kind in mPending and starts a polling animation; OnTaskAnimate asks the
 * service for the result and, by that kind, refreshes the window or starts the next request. While
 * mPending is set, RefreshRows treats the table as empty, so it has to be cleared before the rows
 * are refreshed. The views, modes and scrolling change a little state and then redraw through
 * RefreshHeader and RefreshRows. Without a service the window still works, as an empty local
 * table.
 */
#include "game/screens/THighScores.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "game/script/HighScoresFunctions.h"
#include "game/services/GameText.h"
#include "game/services/THighScoreService.h"

namespace {

const int32_t kGameModeCount = 3;
// Indexed by the service's game mode, so the order has to match its mode numbers 0 to 2. StepMode
// wraps by the same count.
const char* const kGameModeLabels[kGameModeCount] = {"story_mode", "free_mode", "web_mode"};
const char kErrorPrefix[] = "<font color='C10C0C'>";
// What stands for "<" in texts from the service.
const char kMarkupStandIn = '(';

// Entry data "%d-%09d-%09d": the rank digit, weeks from kWeeksAt, money
// from kMoneyAt, each kNumberLength characters at most.
const int32_t kWeeksAt = 2;
const int32_t kMoneyAt = 12;
const int32_t kNumberLength = 9;
// The largest number of nine digits; it also fits int32_t, which the casts in FormatEntryName rely
// on.
const int64_t kLargestShown = 999999999;

// The decimal at data[from], at most kNumberLength characters and never
// past the end of data: optional sign, then digits; 0 when none.
int64_t ReadField(const str& data, int32_t from) {
    const int32_t length = data.Length();
    if (from >= length) return 0;
    const char* text = data.CStr() + from;
    // In "3-000000012-000045000" the weeks take characters 2 to 10 and the money 12 to 20. A sign
    // counts as one of the nine characters, and nine digits cannot overflow the int64_t value.
    int32_t left = length - from < kNumberLength ? length - from : kNumberLength;
    int32_t i = 0;
    bool negative = false;
    if (i < left && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < left && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace

VELM_CLASS_IMPL_AS(THighScores, TWindow, "THighScores", &THighScores::Create)

TWindow* THighScores::Create() { return new THighScores(); }

// Both flags are read once here and keep their values for the window's life. With no service they
// are true, which switches off the global view, the submit buttons and the player markers.
THighScores::THighScores()
    : mService(GetHighScoreService()),
      mPending(kNoRequest),
      mCategory(0),
      mFirstRow(0),
      mLocalView(true),
      mLocalOnly(mService ? mService->IsLocalOnly() : true),
      mAnonymous(mService ? mService->IsAnonymous() : true) {
    RegisterHighScoresFunctions(this);
}

THighScores::~THighScores() { RemoveHighScoresFunctions(); }

void THighScores::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    RefreshRows();
}

// --- helpers -----------------------------------------------------------------------------------

str THighScores::NeutraliseMarkup(str text) {
    // Swapping one character for another keeps the length and leaves no "<" that a label could
    // read as the start of a tag.
    if (strchr(text.CStr(), '<') == nullptr) return text;
    std::string copy(text.CStr());
    for (char& c : copy) {
        if (c == '<') c = kMarkupStandIn;
    }
    return str(copy.c_str());
}

// --- requests ------------------------------------------------------------------------------------

void THighScores::SelectCategory(int32_t index) {
    if (!mService) return;
    const int32_t count = mService->GetCategoryCount();
    if (count <= 0) return;
    // Wraps an index past the end: 7 with 5 categories selects 2. The views call this only for an
    // index of 0 or more, so the remainder is not negative.
    mCategory = index % count;
    char name[kTextBufferSize] = {0};
    if (mService->GetCategoryName(mCategory, name, sizeof(name))) {
        name[sizeof(name) - 1] = '\0';
        SetTextWindowLabel(this, "category", NeutraliseMarkup(name));
    }
}

void THighScores::BeginRequest(int32_t request, const char* statusLabel) {
    // There is one slot for all kinds of request: starting another overwrites the kind, and the
    // next finished result is handled as the newer one.
    mPending = request;
    SetTextWindowLabel(this, "server_status", GetGameString(statusLabel));
}

void THighScores::BeginCategoryRequest() {
    if (!mService) return;
    BeginRequest(kCategoryRequest, "status_categories");
    mService->RequestCategoryInformation();
    StartAnimation(kPollPeriod, true, true, false);
}

void THighScores::BeginScoreRequest() {
    if (!mService) return;
    BeginRequest(kScoreRequest, "status_scores");
    mService->RequestScores(mCategory);
    StartAnimation(kPollPeriod, true, true, false);
}

bool THighScores::OnTaskAnimate() {
    if (mPending == kNoRequest || !mService) return false;
    char buffer[kErrorBufferSize] = {0};
    bool placed = false;
    const int32_t result = mService->Update(buffer, sizeof(buffer), &placed);
    buffer[sizeof(buffer) - 1] = '\0';
    if (result == kHighScoreFailed) {
        // Cleared before ViewLocal, whose RefreshRows would otherwise still see a running request
        // and hide the local rows.
        mPending = kNoRequest;
        ViewLocal(0);
        // The service's message is neutralised before the prefix is added, so the prefix keeps its
        // own working tag.
        SetTextWindowLabel(this, "server_status", str(kErrorPrefix) + NeutraliseMarkup(buffer));
    } else if (result == kHighScoreDone) {
        // Clears the progress text first; the submit cases below then put their result text in its
        // place.
        SetTextWindowLabel(this, "server_status", str());
        switch (mPending) {
            case kCategoryRequest:
                mPending = kNoRequest;
                SelectCategory(0);
                // Chains the second request: this sets mPending again, so the method returns true
                // and polling goes on until the scores of category 0 have arrived.
                BeginScoreRequest();
                break;
            case kScoreRequest:
                mPending = kNoRequest;
                // The new table may be shorter than the old one, so paging starts again at the
                // top.
                mFirstRow = 0;
                RefreshRows();
                break;
            case kSubmitScoreRequest:
                mPending = kNoRequest;
                // The placed flag, filled in by Update, chooses the message; the rows are drawn
                // again only when the score entered the table.
                SetTextWindowLabel(this, "server_status",
                                   GetGameString(placed ? "congratshighscore" : "scorednq"));
                if (placed) RefreshRows();
                RefreshHeader();
                break;
            case kSubmitMedalsRequest:
                mPending = kNoRequest;
                SetTextWindowLabel(this, "server_status", GetGameString("medals_done"));
                RefreshHeader();
                break;
            default:
                break;
        }
    }
    return mPending != kNoRequest;
}

// --- views ---------------------------------------------------------------------------------------

void THighScores::ViewLocal(int32_t category) {
    mLocalView = true;
    if (category >= 0) SelectCategory(category);
    RefreshHeader();
    RefreshRows();
}

void THighScores::ViewGlobal(int32_t category) {
    if (category >= 0) SelectCategory(category);
    // Tests the view being left, so mLocalView may change only afterwards. Coming from the local
    // table the categories are requested first, and their arrival leads on to the scores; within
    // the global view the scores are requested directly.
    if (mLocalView) {
        BeginCategoryRequest();
    } else {
        BeginScoreRequest();
    }
    mLocalView = false;
    RefreshHeader();
    RefreshRows();
}

void THighScores::NextCategory() {
    const int32_t count = mService ? mService->GetCategoryCount() : 0;
    if (count > 0) ViewGlobal((mCategory + 1) % count);
}

void THighScores::PreviousCategory() {
    const int32_t count = mService ? mService->GetCategoryCount() : 0;
    // Adding count before subtracting keeps the left side from going negative: category 0 of 4
    // gives 3 % 4 = 3.
    if (count > 0) ViewGlobal((mCategory + count - 1) % count);
}

void THighScores::StepMode(int32_t step) {
    if (!mService) return;
    const int32_t mode = mService->GetCurrentGameMode();
    mService->SetCurrentGameMode((mode + step) % kGameModeCount);
    if (!mLocalView) BeginScoreRequest();
    RefreshHeader();
    RefreshRows();
}

void THighScores::NextMode() { StepMode(1); }

// Two steps forward in a ring of three are one step back: mode 0 becomes 2 and mode 1 becomes 0.
void THighScores::PreviousMode() { StepMode(kGameModeCount - 1); }

void THighScores::ScrollUp() {
    // mFirstRow starts at 0 and moves in whole pages, so stepping back from above 0 lands on 0 at
    // the lowest.
    if (mFirstRow > 0) mFirstRow -= kRowCount;
    RefreshRows();
}

void THighScores::ScrollDown() {
    mFirstRow += kRowCount;
    RefreshRows();
}

// --- submission ----------------------------------------------------------------------------------

str THighScores::GetSubmitInfo() {
    str username;
    str password;
    int32_t score = 0;
    int32_t rank = 0;
    bool remember = false;
    str name;
    if (mService) {
        name = mService->GetCurrentUserName();
        remember = mService->GetAccount(&username, &password);
        // Credentials reach the script globals only if GetAccount reports success; whatever it
        // wrote otherwise is dropped.
        if (!remember) {
            username = str();
            password = str();
        }
        if (!mService->GetPlayerScore(0, &score, &rank)) score = 0;
    }
    SetSubmitGlobals(name, username, password, remember, score);
    return str();
}

void THighScores::SubmitScore(str name, str username, str password, bool remember) {
    if (!mService) return;
    // An anonymous service or a missing user name or password selects the submission by display
    // name, with a null password and no remembering.
    const bool withoutAccount = mAnonymous || username.IsEmpty() || password.IsEmpty();
    if (!remember || withoutAccount) {
        mService->SetAccount(nullptr, nullptr);
    } else {
        mService->SetAccount(username.CStr(), password.CStr());
    }
    const bool started = withoutAccount
                             ? mService->SubmitScore(name.CStr(), nullptr, false)
                             : mService->SubmitScore(username.CStr(), password.CStr(), remember);
    // Waiting begins only for a request the service has accepted; otherwise mPending would stay
    // set and keep the rows hidden with no result to come.
    if (!started) return;
    BeginRequest(kSubmitScoreRequest, "status_submitscore");
    StartAnimation(kPollPeriod, true, true, false);
}

void THighScores::SubmitMedals(uint32_t mask, str, str username, str password, bool remember) {
    if (!mService) return;
    // There is no path without an account here; RefreshHeader offers the medals button only when
    // the service is not anonymous and has users.
    if (remember) {
        mService->SetAccount(username.CStr(), password.CStr());
    } else {
        mService->SetAccount(nullptr, nullptr);
    }
    const str medals = mService->BuildMedalXml(mask);
    if (!mService->SubmitMedals(medals.CStr(), username.CStr(), password.CStr(), remember)) return;
    BeginRequest(kSubmitMedalsRequest, "status_submitmedals");
    StartAnimation(kPollPeriod, true, true, false);
}

// --- header and rows -----------------------------------------------------------------------------

void THighScores::RefreshHeader() {
    // With no service the mode is -1, which the range test below turns into an empty label instead
    // of an array access.
    const int32_t mode = mService ? mService->GetCurrentGameMode() : -1;
    SetTextWindowLabel(this, "mode",
            mode >= 0 && mode < kGameModeCount ? GetGameString(kGameModeLabels[mode]) : str());
    SetTextWindowLabel(this, "type", GetGameString(mLocalOnly    ? "highscores"
                                                   : mLocalView ? "localscores"
                                                                : "globalscores"));
    SetChildVisible(this, "category", !mLocalView);
    SetChildVisible(this, "next_category", !mLocalView);
    SetChildVisible(this, "prev_category", !mLocalView);
    SetChildVisible(this, "view_local", !mLocalView && !mLocalOnly);
    SetChildVisible(this, "view_global", mLocalView && !mLocalOnly);

    bool eligible = false;
    if (mLocalView && !mLocalOnly && mService) {
        int32_t score = 0;
        int32_t rank = 0;
        // The player counts as eligible only with a score other than 0, and only in the local view
        // of a game that also has a global one.
        eligible = mService->GetPlayerScore(0, &score, &rank) && score != 0;
    }
    if (eligible) {
        SetTextWindowLabel(this, "eligible", GetGameString("eligible"));
        SetChildVisible(this, "eligible", true);
    } else if (!mLocalOnly && !mAnonymous) {
        SetTextWindowLabel(this, "eligible", GetGameString("eligible_medals"));
        SetChildVisible(this, "eligible", true);
    } else {
        SetChildVisible(this, "eligible", false);
    }
    SetChildVisible(this, "eligibleasterisk", eligible && !mLocalOnly);
    SetChildVisible(this, "submit_score", eligible && !mLocalOnly);
    // Excludes submit_score through eligible, so the two submit buttons are not shown together.
    SetChildVisible(this, "submit_medals", !eligible && !mLocalOnly && !mAnonymous && mService &&
                                               mService->GetNumUsers() > 0);
    SetChildVisible(this, "submitresult", !eligible && !mLocalOnly);
    SetChildVisible(this, "globalinfo", !mLocalOnly);
}

void THighScores::RefreshRows() {
    // The place of the player's own entry in the server table: the row it
    // shows in, whatever rank the service gave it.
    int32_t ownPlace = -1;
    if (!mLocalView && mService) {
        const int32_t index = mService->GetPlayerServerIndex();
        // The service's index counts from 0 and row positions from 1, so index 12 is place 13; -1
        // stands for no own entry.
        if (index >= 0) ownPlace = index + 1;
    }
    int32_t last = mService ? mService->GetScoreCount(mLocalView) : 0;
    // Has to come before the unsigned cast: a count of -1 would become 4294967295 rows.
    if (mPending != kNoRequest || last < 0) last = 0;
    const uint32_t lastRow = static_cast<uint32_t>(last);

    SetChildVisible(this, "scrollup", mFirstRow > 0);
    SetChildVisible(this, "scrolldown", lastRow > mFirstRow + kRowCount);
    // An empty table says so, rather than showing a blank panel; not while
    // a request runs (its rows are still to come).
    SetChildVisible(this, "noscores", lastRow == 0 && mPending == kNoRequest);
    TWindow* highlight = FindChild("highlight", -1);
    // Hidden first, because the loop shows it again only when the player's own row is on this
    // page.
    WindowHide(highlight);

    for (int n = 1; n <= kRowCount; ++n) {
        const uint32_t position = mFirstRow + static_cast<uint32_t>(n);
        char numberName[8];
        char markerName[16];
        char nameName[16];
        char scoreName[16];
        snprintf(numberName, sizeof(numberName), "%d", n);
        snprintf(markerName, sizeof(markerName), "p1_%d", n);
        snprintf(nameName, sizeof(nameName), "name%d", n);
        snprintf(scoreName, sizeof(scoreName), "score%d", n);
        TWindow* number = FindChild(numberName, -1);
        TWindow* marker = FindChild(markerName, -1);
        TWindow* nameWindow = FindChild(nameName, -1);
        TWindow* scoreWindow = FindChild(scoreName, -1);

        int32_t rank = 0;
        char name[kTextBufferSize] = {0};
        char data[kTextBufferSize] = {0};
        bool anonymous = true;
        int32_t score = 0;
        // The position is checked first, so GetScore is not asked for rows past the end; a failed
        // GetScore hides the row as well.
        const bool shown = position <= lastRow && mService &&
                           mService->GetScore(mLocalView, static_cast<int32_t>(position - 1), &rank,
                                              name, sizeof(name), &anonymous, &score, data,
                                              sizeof(data));
        if (!shown) {
            WindowHide(number);
            WindowHide(marker);
            WindowHide(nameWindow);
            WindowHide(scoreWindow);
            continue;
        }
        name[sizeof(name) - 1] = '\0';
        data[sizeof(data) - 1] = '\0';
        if (number) {
            char text[16];
            // Prints the place in the table, not the rank from the service, so numbering is
            // continuous and agrees with ownPlace.
            snprintf(text, sizeof(text), "%u.", position);
            SetTextWindowLabel(number, numberName, text);
            WindowShow(number);
            if (highlight && ownPlace >= 0 && position == static_cast<uint32_t>(ownPlace)) {
                TRect rect;
                // SetPosition gets client coordinates, so the number's screen corner is first
                // converted into those of its parent.
                number->GetScreenRect(&rect);
                TPoint corner(rect.left, rect.top);
                if (TWindow* parent = number->GetParent()) parent->ScreenToClient(&corner);
                highlight->SetPosition(corner.x, corner.y);
                WindowShow(highlight);
            }
        }
        // The marker needs both a service that is not anonymous and an entry that was made with an
        // account.
        WindowSetVisible(marker, !mAnonymous && !anonymous);
        if (nameWindow) {
            SetTextWindowLabel(nameWindow, nameName, FormatEntryName(NeutraliseMarkup(name), data));
            WindowShow(nameWindow);
        }
        if (scoreWindow) {
            SetTextWindowLabel(scoreWindow, scoreName, FormatScore(score));
            WindowShow(scoreWindow);
        }
    }
}

str THighScores::FormatEntryName(str name, str data) {
    data = NeutraliseMarkup(data);
    // The string table reads an argument that begins with '%' as a reference
    // to another label (or fails the whole text): a name stands for itself.
    if (name.CharAt(0) == '%') name = str(" ") + name;
    char rankLabel[16];
    // Takes just the first character of data: "3-000000012-000045000" gives "rank_3". Empty data
    // gives "rank_".
    snprintf(rankLabel, sizeof(rankLabel), "rank_%.1s", data.CStr());
    const str rankTitle = GetGameString(strcmp(rankLabel, "rank_5") == 0 ? "rank_5_short" : rankLabel);

    int64_t weeks = ReadField(data, kWeeksAt);
    if (weeks < 0) weeks = 0;
    if (weeks > kLargestShown) weeks = kLargestShown;
    const str weeksMoney = FormatDollars(static_cast<int32_t>(weeks));
    // Weeks borrow the money formatting and drop its first character; the length test keeps the
    // pointer inside an empty result.
    const str weeksText(weeksMoney.Length() > 0 ? weeksMoney.CStr() + 1 : "");

    int64_t money = ReadField(data, kMoneyAt);
    // Unlike weeks, a negative amount becomes the largest value, not 0: "-00000005" reads as -5
    // and is shown as 999999999.
    if (money < 0 || money > kLargestShown) money = kLargestShown;
    const str moneyText = FormatDollars(static_cast<int32_t>(money));

    // Money goes in before weeks, the reverse of their order in data; the text's placeholders
    // depend on this order.
    return GetGameString("formatServerData", name, rankTitle, moneyText, weeksText);
}
