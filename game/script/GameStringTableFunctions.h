// The game string table's script functions: kesLoadStringFile(file),
// kesStringExists(label) -> boolean, kesGetString(label) -> string.
#ifndef VELM_GAME_SCRIPT_GAMESTRINGTABLEFUNCTIONS_H
#define VELM_GAME_SCRIPT_GAMESTRINGTABLEFUNCTIONS_H

class TGameStringTable;

void RegisterGameStringTableFunctions(TGameStringTable* table);
void UnregisterGameStringTableFunctions();

#endif  // VELM_GAME_SCRIPT_GAMESTRINGTABLEFUNCTIONS_H
