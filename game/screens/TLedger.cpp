/*
 * Runs the ledger panel on top of one program-wide state, so a ledger made for a new screen
 * carries on with the page, mode, money and quest hint of the last one. Init loads the style's
 * values into that state, PostInit applies them to the child windows, and the free functions at
 * the end pass their argument to the live ledgers through ForEachLedger. Money is held as a target
 * and a shown amount: UpdateBadge sets the target and the step, and the ticks in OnTaskAnimate
 * move the shown amount. Rank, date and score are kept per ledger.
 */
#include "game/screens/TLedger.h"

#include <cstdio>

#include "framework/script/TLuaTable.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowStyle.h"
#include "game/script/LedgerFunctions.h"
#include "game/services/GameText.h"
#include "game/state/LedgerState.h"

namespace {

const char* const kPages[] = {"messages", "factories", "inventory"};
const char kFirstPage[] = "factories";
const char kLargeMoneyTag[] = " <font size='25'>";

// A script number as an unsigned value: the low 32 bits of its truncation,
// as the script binding converts unsigned arguments.
uint32_t ScriptUnsigned(double value) { return static_cast<uint32_t>(luaL_num2int(value)); }

str RankText(uint32_t rank) {
    // The longest label is "rank_4294967295", 15 characters and the NUL, so any rank fits.
    char label[24];
    snprintf(label, sizeof(label), "rank_%u", rank);
    return GetGameString(label);
}

template <class F>
void ForEachLedger(F action) {
    // A copy: an action may make or destroy ledgers.
    const std::vector<TWindow*> ledgers = GetLedgers();
    for (TWindow* window : ledgers) action(static_cast<TLedger*>(window));
}

}  // namespace

VELM_CLASS_IMPL_AS(TLedger, TWindow, "TLedger", &TLedger::Create)

TWindow* TLedger::Create() { return new TLedger(); }

TLedger::TLedger()
    : mShowQuestY(0), mHideQuestY(0), mRank(0), mWeeks(0), mDays(0), mScore(0) {
    AddLedger(this);
    RegisterLedgerFunctions();
}

// ForEachLedger calls into the listed windows, so a ledger must leave the list when it dies.
TLedger::~TLedger() { RemoveLedger(this); }

str TLedger::MoneyText(uint32_t amount) {
    // Money held is unsigned: 2^31 and more show as the sums they are.
    const str text = FormatUnsignedDollars(amount);
    // The limit itself counts as large: 999999999 stays plain, 1000000000 gets the tag in front.
    return amount >= kLargeMoney ? str(kLargeMoneyTag) + text : text;
}

void TLedger::Init(TWindowStyle* style) {
    TWindow::Init(style);
    TLedgerState& state = GetLedgerState();
    // The present state is the default, so a style without "view" or "mode" keeps what was set
    // before.
    state.page = style->GetString("view", state.page);
    state.mode = style->GetString("mode", state.mode);
    if (TLuaTable* data = style->GetTable("data")) {
        if (data->IsTable()) UpdateBadge(data);
        // The wrapper belongs to this method whether or not it holds a table; UpdateBadge has read
        // its numbers out by now.
        delete data;
    }
    mShowQuestY = style->GetInt("showQuestY", 0);
    mHideQuestY = style->GetInt("hideQuestY", 0);
}

void TLedger::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    FitToChildren();
    TLedgerState& state = GetLedgerState();
    const bool port = state.mode == str("port");
    const bool map = state.mode == str("map");
    // The links are only hidden here, and any mode other than "port" or "map" loses both pairs.
    if (!port) {
        SetChildVisible(this, "to_map", false);
        SetChildVisible(this, "to_map_label", false);
    }
    if (!map) {
        SetChildVisible(this, "to_port", false);
        SetChildVisible(this, "to_port_label", false);
    }
    ShowPage(state.page.IsEmpty() ? str(kFirstPage) : state.page);
    // Only a height that was never placed is set to the hidden one; a later ledger takes over the
    // height the slide had reached.
    if (state.questY == kQuestYUnplaced) state.questY = mHideQuestY;
    PlaceQuestWindow(state.questY);
    // The layout's own text becomes the shared hint, so a text that is not empty makes the
    // following ticks slide the window in.
    if (TText* questText = FindTextWindow(this, "quest_text")) state.hint = questText->GetLabel();
    // Null brings no new values; it just writes the badge texts from what Init has read.
    UpdateBadge(nullptr);
}

void TLedger::ShowPage(str page) {
    if (TWindow* contents = FindChild("contents", -1)) {
        // All pages are hidden first, so the one shown below is the only one of the three left
        // visible.
        for (const char* name : kPages) SetChildVisible(this, name, false);
        if (TDynamicWindow* dynamic = TDynamicWindow::Cast(contents->FindChild(page, -1))) {
            WindowShow(dynamic);
            dynamic->UpdateContent();
        }
    }
    if (TButton* button = TButton::Cast(FindChild(str("btn_") + page, -1))) {
        button->SetToggleState(true);
    }
    // The name is stored even when no such page or button was found, and UpdateLedgerContents
    // compares against it.
    GetLedgerState().page = page;
}

void TLedger::SetMode(str mode) {
    GetLedgerState().mode = mode;
    const bool port = mode == str("port");
    const bool map = mode == str("map");
    SetChildVisible(this, "to_map", port);
    SetChildVisible(this, "to_map_label", port);
    SetChildVisible(this, "to_port", map);
    SetChildVisible(this, "to_port_label", map);
}

void TLedger::UpdateBadge(TLuaTable* values) {
    TLedgerState& state = GetLedgerState();
    if (values) {
        const uint32_t target = ScriptUnsigned(values->GetNumber("money", state.moneyTarget));
        // Each default is the present value, so a table may carry just the keys that change.
        mRank = ScriptUnsigned(values->GetNumber("rank", mRank));
        mWeeks = ScriptUnsigned(values->GetNumber("weeks", mWeeks));
        mDays = ScriptUnsigned(values->GetNumber("days", mDays));
        mScore = ScriptUnsigned(values->GetNumber("score", mScore));
        // Repeating the same target leaves the running counter and its step alone. A new one is
        // measured from the amount shown, not from the old target: shown 0 and target 1000 give
        // 1000 / 7 = 142.
        if (target != state.moneyTarget) {
            // Two uint32_t amounts can differ by more than 32 signed bits hold, in either
            // direction, hence 64 bits.
            int64_t distance = static_cast<int64_t>(target) - static_cast<int64_t>(state.moneyShown);
            if (distance < 0) distance = -distance;
            const int64_t step = distance / kMoneySteps;
            // A distance below 7 divides to 0, which would stop the counter short of its target,
            // so the step is at least 1.
            state.moneyStep = step < 1 ? 1u : static_cast<uint32_t>(step);
            state.moneyTarget = target;
        }
    }
    if (FindChild("badge", -1) == nullptr) return;
    // The badge gets the amount shown, not the target, so it does not jump ahead of the counter.
    SetTextWindowLabel(this, "money", MoneyText(state.moneyShown));
    SetTextWindowLabel(this, "date", FormatDate(mWeeks, mDays));
    SetTextWindowLabel(this, "rank", RankText(mRank));
    SetTextWindowLabel(this, "score", mRank == 0 ? str() : FormatScore(static_cast<int32_t>(mScore)));
}

void TLedger::PlaceQuestWindow(int32_t questY) {
    TWindow* quest = FindChild("quest", -1);
    if (quest == nullptr || quest == this) return;
    TRect rect;
    // Only y is given in ledger coordinates, while SetPosition is fed coordinates of the quest's
    // parent. The corner therefore goes from screen to ledger, gets its new y, and returns through
    // the screen to the parent; x comes out where it was.
    quest->GetScreenRect(&rect);
    TPoint corner(rect.left, rect.top);
    ScreenToClient(&corner);
    corner.y = questY;
    ClientToScreen(&corner);
    if (TWindow* parent = quest->GetParent()) parent->ScreenToClient(&corner);
    quest->SetPosition(corner.x, corner.y);
}

void TLedger::SlideQuest() {
    TLedgerState& state = GetLedgerState();
    const int32_t target = state.hint.IsEmpty() ? mHideQuestY : mShowQuestY;
    if (state.questY == target) return;
    // Half the travel per tick: with hidden at 120 and shown at 20, half is 50 and y goes 120, 70,
    // 20. An odd travel takes a third, short tick, because the clamps below stop at the target.
    int64_t half = (static_cast<int64_t>(mHideQuestY) - mShowQuestY) / 2;
    if (half < 0) half = -half;
    int64_t y = state.questY;
    if (y < target) {
        y = y + half > target ? target : y + half;
    } else {
        y = y - half < target ? target : y - half;
    }
    // Positions one unit apart halve to 0, so the window jumps to the target instead of never
    // arriving.
    if (half == 0) y = target;
    if (y == state.questY) return;
    state.questY = static_cast<int32_t>(y);
    ForEachLedger([&state](TLedger* ledger) {
        ledger->PlaceQuestWindow(state.questY);
        SetTextWindowLabel(ledger, "quest_text", state.hint);
    });
}

void TLedger::RunMoneyCounter() {
    TLedgerState& state = GetLedgerState();
    if (state.moneyShown == state.moneyTarget) return;
    const int64_t shown = state.moneyShown;
    const int64_t target = state.moneyTarget;
    const int64_t step = state.moneyStep;
    // Landing exactly on the target once the rest fits in a step prevents overshoot. From 0 to
    // 1000 by 142, seven ticks reach 994 and the eighth sets 1000.
    if ((target > shown ? target - shown : shown - target) <= step) {
        state.moneyShown = state.moneyTarget;
    } else {
        state.moneyShown = static_cast<uint32_t>(target > shown ? shown + step : shown - step);
    }
    const str text = MoneyText(state.moneyShown);
    // The amount is shared, so the other ledgers' labels are written along with this one's.
    ForEachLedger([&text](TLedger* ledger) { SetTextWindowLabel(ledger, "money", text); });
}

bool TLedger::OnTaskAnimate() {
    SlideQuest();
    RunMoneyCounter();
    return true;
}

// --- the ledger functions ------------------------------------------------------------------------

void SetLedgerContents(str page) {
    ForEachLedger([&page](TLedger* ledger) { ledger->ShowPage(page); });
}

void UpdateLedgerContents(str page) {
    ForEachLedger([&page](TLedger* ledger) {
        // A page that is not current is skipped; ShowPage refreshes it when it is next opened.
        if (page != GetLedgerState().page) return;
        TWindow* contents = ledger->FindChild("contents", -1);
        if (!contents) return;
        if (TDynamicWindow* dynamic = TDynamicWindow::Cast(contents->FindChild(page, -1))) {
            dynamic->UpdateContent();
        }
    });
}

void SetLedgerMode(str mode) {
    ForEachLedger([&mode](TLedger* ledger) { ledger->SetMode(mode); });
}

void UpdateLedgerBadge(TLuaTable* values) {
    ForEachLedger([values](TLedger* ledger) { ledger->UpdateBadge(values); });
}
