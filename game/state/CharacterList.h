// The program-wide list of character portraits, so that one call changes the
// expression of every portrait of a character wherever it is shown.
// Main thread only.
#ifndef VELM_GAME_STATE_CHARACTERLIST_H
#define VELM_GAME_STATE_CHARACTERLIST_H

#include <cstdint>
#include <vector>

#include "framework/core/str.h"

// What the list needs of a portrait. The portrait window derives from it,
// joins the list in its constructor and leaves it in its destructor.
class TMoodPortrait {
public:
    // The name that SetCharacterMood matches (exactly).
    virtual str GetCharacterName() const = 0;
    virtual void SetMood(uint32_t mood) = 0;

protected:
    ~TMoodPortrait() = default;
};

// In order of joining; the list does not own the portraits.
void JoinCharacterList(TMoodPortrait* portrait);
void LeaveCharacterList(TMoodPortrait* portrait);
const std::vector<TMoodPortrait*>& GetCharacterList();

// SetMood(mood) on every listed portrait whose character name equals name,
// in list order; nothing when none matches.
void SetCharacterMood(str name, uint32_t mood);

#endif  // VELM_GAME_STATE_CHARACTERLIST_H
