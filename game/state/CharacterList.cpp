#include "game/state/CharacterList.h"

#include <algorithm>

namespace {
std::vector<TMoodPortrait*>& Portraits() {
    static std::vector<TMoodPortrait*> portraits;
    return portraits;
}
}  // namespace

void JoinCharacterList(TMoodPortrait* portrait) {
    if (portrait != nullptr) Portraits().push_back(portrait);
}

void LeaveCharacterList(TMoodPortrait* portrait) {
    std::vector<TMoodPortrait*>& portraits = Portraits();
    portraits.erase(std::remove(portraits.begin(), portraits.end(), portrait), portraits.end());
}

const std::vector<TMoodPortrait*>& GetCharacterList() { return Portraits(); }

void SetCharacterMood(str name, uint32_t mood) {
    // A copy: a portrait leaving the list during the walk is not touched
    // again, and one joining is not reached.
    const std::vector<TMoodPortrait*> portraits = Portraits();
    for (TMoodPortrait* portrait : portraits) {
        if (std::find(Portraits().begin(), Portraits().end(), portrait) == Portraits().end()) continue;
        if (portrait->GetCharacterName() == name) portrait->SetMood(mood);
    }
}
