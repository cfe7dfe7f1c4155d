/*
 * Maps short effect names to sounds held in a cache, which PlaySound fills through LoadSound on
 * first use.
 */
#include "game/audio/TVelmSound.h"

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundInstance.h"
#include "game/script/VelmSoundFunctions.h"

namespace {
TVelmSound* gInstance = nullptr;

str EffectFile(str name) { return str("sfx/") + name + str(".ogg"); }
}  // namespace

TVelmSound::TVelmSound() {
    gInstance = this;
    RegisterVelmSoundFunctions(this);
}

TVelmSound::~TVelmSound() {
    gInstance = nullptr;
    UnregisterVelmSoundFunctions();
    mCache.clear();
}

TVelmSound* TVelmSound::Instance() { return gInstance; }

void TVelmSound::LoadSound(str name) {
    // The index creates an empty entry even when loading then fails. PlaySound relies on this: its
    // second find always succeeds, and only the pointer needs a check. Failed names therefore
    // count in GetCacheSize as well.
    std::shared_ptr<TSound>& entry = mCache[name];
    if (entry) return;
    if (std::shared_ptr<TSound> sound = TSound::Get(EffectFile(name), true, kEffectsChannel)) entry = sound;
}

void TVelmSound::PlaySound(str name) {
    auto it = mCache.find(name);
    if (it == mCache.end() || !it->second) {
        LoadSound(name);
        it = mCache.find(name);
    }
    if (it->second) it->second->Play(false);
}

std::shared_ptr<TSound> TVelmSound::GetCached(str name) const {
    auto it = mCache.find(name);
    return it == mCache.end() ? std::shared_ptr<TSound>() : it->second;
}
