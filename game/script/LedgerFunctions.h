// The ledger's script functions (TLedger.h): SetLedgerContents,
// UpdateLedgerContents, SetLedgerMode, UpdateBadge and SetQuestHint, plain
// functions over every ledger. Every ledger registers them again, which is
// harmless; they are never removed.
#ifndef VELM_GAME_SCRIPT_LEDGERFUNCTIONS_H
#define VELM_GAME_SCRIPT_LEDGERFUNCTIONS_H

void RegisterLedgerFunctions();

#endif  // VELM_GAME_SCRIPT_LEDGERFUNCTIONS_H
