/*
 * Both the state and the list of live ledgers are function-local statics, built on first use.
 * Setting the hint stores it and then pushes it into the listed windows; a reset writes the other
 * fields without touching a window.
 */
#include "game/state/LedgerState.h"

#include <algorithm>

#include "framework/windows/TText.h"
#include "framework/windows/TWindow.h"

namespace {
std::vector<TWindow*>& Ledgers() {
    static std::vector<TWindow*> ledgers;
    return ledgers;
}
}  // namespace

TLedgerState& GetLedgerState() {
    static TLedgerState state;
    return state;
}

void AddLedger(TWindow* ledger) {
    if (ledger != nullptr) Ledgers().push_back(ledger);
}

void RemoveLedger(TWindow* ledger) {
    std::vector<TWindow*>& ledgers = Ledgers();
    // Removes every entry equal to the pointer and keeps the order of the rest; an unlisted
    // pointer changes nothing.
    ledgers.erase(std::remove(ledgers.begin(), ledgers.end(), ledger), ledgers.end());
}

const std::vector<TWindow*>& GetLedgers() { return Ledgers(); }

void SetLedgerQuestHint(str text) {
    GetLedgerState().hint = text;
    // A copy: a text window's label change never adds or removes ledgers,
    // but the walk must not depend on that.
    const std::vector<TWindow*> ledgers = Ledgers();
    for (TWindow* ledger : ledgers) {
        // A ledger without this text window is skipped.
        if (TText* questText = FindTextWindow(ledger, "quest_text")) questText->SetLabel(text);
    }
}

void ResetLedger(uint32_t money) {
    TLedgerState& state = GetLedgerState();
    // Step 0 with shown equal to target leaves the counter nothing to run.
    state.moneyStep = 0;
    state.moneyShown = money;
    state.moneyTarget = money;
    state.page = str();
    state.mode = "map";
    SetLedgerQuestHint(str());
    state.questY = kQuestYUnplaced;
}
