// The quest loader's script function kesLoadQuests (QuestLoader.h).
#ifndef VELM_GAME_SCRIPT_QUESTLOADERFUNCTIONS_H
#define VELM_GAME_SCRIPT_QUESTLOADERFUNCTIONS_H

// Registers kesLoadQuests in the game host's script (nothing without
// one).
void RegisterQuestLoader();

#endif  // VELM_GAME_SCRIPT_QUESTLOADERFUNCTIONS_H
