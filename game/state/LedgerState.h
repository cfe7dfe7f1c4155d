// The program-wide state of the ledger panels: which ledgers are alive and
// what every ledger shows (page, navigation mode, quest hint, the quest
// window's y and the money counter). A ledger built for a new screen starts
// from these values, so it shows what the last one showed. Main thread only.
#ifndef VELM_GAME_STATE_LEDGERSTATE_H
#define VELM_GAME_STATE_LEDGERSTATE_H

#include <cstdint>
#include <vector>

#include "framework/core/str.h"

class TWindow;

// questY before any ledger has placed its quest window.
const int32_t kQuestYUnplaced = 800;

struct TLedgerState {
    str page;                      // the page shown in the ledgers
    str mode = "map";              // "map" or "port"
    str hint;                      // the quest hint text
    int32_t questY = kQuestYUnplaced;
    uint32_t moneyTarget = 0;      // where the money counter runs to
    uint32_t moneyShown = 0;       // the value shown now
    uint32_t moneyStep = 0;        // how far the counter moves per tick
};

// The one ledger state of the program.
TLedgerState& GetLedgerState();

// Live ledger panels in order of construction. A ledger joins in its
// constructor and leaves in its destructor; the list does not own them.
void AddLedger(TWindow* ledger);
void RemoveLedger(TWindow* ledger);
const std::vector<TWindow*>& GetLedgers();

// hint := text, and the text window "quest_text" (any depth) of every live
// ledger shows it.
void SetLedgerQuestHint(str text);

// Starts a new game's ledger: the counter stands on money, the page is empty
// (the next ledger shows its first page), the mode is "map", the hint is
// cleared in every ledger and the quest window is placed afresh by the next
// ledger.
void ResetLedger(uint32_t money);

#endif  // VELM_GAME_STATE_LEDGERSTATE_H
