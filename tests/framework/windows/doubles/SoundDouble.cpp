// The sound asset as the window tests see it: one shared sound per name
// (none for the names listed as missing) whose plays are counted per name.
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "framework/audio/TSound.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

TSoundDoubleLog& SoundDoubleLog() {
    static TSoundDoubleLog log;
    return log;
}

namespace {
std::map<const TSound*, std::string>& SoundNames() {
    static std::map<const TSound*, std::string> names;
    return names;
}
}  // namespace

VELM_CLASS_IMPL(TSound, TAsset)

TSound::TSound() {}

TSound::~TSound() { SoundNames().erase(this); }

std::shared_ptr<TSound> TSound::Get(str name, bool inMemory, int32_t group) {
    TSoundDoubleLog& log = SoundDoubleLog();
    const std::string text = name.CStr();
    log.gets.push_back(text + " " + (inMemory ? "1" : "0") + " " + std::to_string(group));
    if (std::find(log.missing.begin(), log.missing.end(), text) != log.missing.end())
        return std::shared_ptr<TSound>();
    std::shared_ptr<TSound> sound = std::make_shared<TSound>();
    SoundNames()[sound.get()] = text;
    return sound;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool) {
    ++SoundDoubleLog().plays[SoundNames()[this]];
    return std::shared_ptr<TSoundInstance>();
}
