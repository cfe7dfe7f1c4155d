// TLedger: the player's ledger panel ("Ledger") on the map and port
// screens: pages ("messages", "factories", "inventory" as dynamic windows
// inside "contents") switched by "btn_" + page buttons, navigation to the
// map or the port, a badge with money, date, rank and score, and a quest
// window that slides in while a quest hint is set.
//
// What a ledger shows lives in the program-wide ledger state
// (LedgerState.h), so a ledger built for a new screen shows what the last
// one showed. The ledger functions act on every live ledger; the game's
// redraw task ticks every ledger every 100 ms, which runs the money counter
// toward its target and slides the quest window. Main thread only.
#ifndef VELM_GAME_SCREENS_TLEDGER_H
#define VELM_GAME_SCREENS_TLEDGER_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TLuaTable;

class TLedger : public TWindow {
    VELM_CLASS_DECL(TLedger)

public:
    // The money counter covers the distance in this many ticks.
    static const int64_t kMoneySteps = 7;
    // From this amount on the money text is drawn smaller.
    static const uint32_t kLargeMoney = 1000000000u;

    // The creation function of the window type "Ledger" (the class id).
    static TWindow* Create();

    // Joins the list of ledgers and registers the ledger functions.
    TLedger();
    // Leaves the list.
    ~TLedger() override;

    // The inherited operation, then "view", "mode", "data", "showQuestY"
    // and "hideQuestY".
    void Init(TWindowStyle* style) override;
    // Fits to the children, shows the navigation of the mode and the page
    // ("factories" when none), places the quest window, takes the hint from
    // "quest_text" and fills the badge.
    void PostInit(TWindowStyle* style) override;
    // The quest slide, then the money counter; always true.
    bool OnTaskAnimate() override;

    // Hides the three pages, shows and refreshes the dynamic page of that
    // name in "contents", switches its "btn_" button on; stores the page.
    void ShowPage(str page);
    // Shows "to_map" in the port, "to_port" on the map.
    void SetMode(str mode);
    // With a table: the money target (a new target sets the counter's step)
    // and the badge values. Then the badge texts, when there is a badge.
    void UpdateBadge(TLuaTable* values);

    // The money text of the badge for amount.
    static str MoneyText(uint32_t amount);

    int32_t GetShowQuestY() const { return mShowQuestY; }
    int32_t GetHideQuestY() const { return mHideQuestY; }
    uint32_t GetRank() const { return mRank; }

private:
    // The "quest" window at (its own x, questY) in this ledger's coordinates.
    void PlaceQuestWindow(int32_t questY);
    void SlideQuest();
    void RunMoneyCounter();

    int32_t mShowQuestY;
    int32_t mHideQuestY;
    uint32_t mRank;
    uint32_t mWeeks;
    uint32_t mDays;
    uint32_t mScore;
};

// --- the ledger functions: each acts on every live ledger, in order ---------
void SetLedgerContents(str page);
// Refreshes the page's dynamic content when it is the current page.
void UpdateLedgerContents(str page);
void SetLedgerMode(str mode);
void UpdateLedgerBadge(TLuaTable* values);

#endif  // VELM_GAME_SCREENS_TLEDGER_H
