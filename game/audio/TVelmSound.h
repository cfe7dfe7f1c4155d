// TVelmSound: the game's sound effects by short name. The effect "buy" is
// the file "sfx/buy.ogg", loaded once into memory on the effects channel
// (1000), cached for the rest of the run and played once per request.
//
// Exactly one exists at a time (Instance); the constructor registers the
// script functions SetAmbient, LoadSound and PlaySound and the destructor sets
// them to nil. Main thread only.
#ifndef VELM_GAME_AUDIO_TVELMSOUND_H
#define VELM_GAME_AUDIO_TVELMSOUND_H

#include <cstdint>
#include <map>
#include <memory>

#include "framework/core/str.h"

class TSound;

// The volume channel of sound effects.
const int32_t kEffectsChannel = 1000;

class TVelmSound {
public:
    TVelmSound();
    virtual ~TVelmSound();
    TVelmSound(const TVelmSound&) = delete;
    TVelmSound& operator=(const TVelmSound&) = delete;

    static TVelmSound* Instance();

    // Loads the effect unless the cache holds it; a failed load is tried
    // again by the next call.
    void LoadSound(str name);
    // Loads when needed and plays the effect once; the instance is not kept.
    void PlaySound(str name);

    // The cache entry of an effect (empty when absent or not loaded).
    std::shared_ptr<TSound> GetCached(str name) const;
    size_t GetCacheSize() const { return mCache.size(); }

private:
    std::map<str, std::shared_ptr<TSound>> mCache;
};

#endif  // VELM_GAME_AUDIO_TVELMSOUND_H
