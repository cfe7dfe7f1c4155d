// TSound: a named, shared sound asset made from one Ogg Vorbis file, cached
// by the asset manager under "<file>;<in memory 0/1>;<group>". Play starts
// one playing use and returns the instance that stands for it.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUND_H
#define VELM_FRAMEWORK_AUDIO_TSOUND_H

#include <cstdint>
#include <memory>

#include "framework/core/TAsset.h"
#include "framework/core/str.h"

class TSoundCallBack;
class TSoundData;
class TSoundInstance;

class TSound : public TAsset {
    VELM_CLASS_DECL(TSound)

public:
    TSound();
    // Detaches the callbacks of its instances, stops them and releases the
    // data (under the sound lock).
    ~TSound() override;

    // Finds or loads a sound; empty on any failure. A "?group=N" suffix of
    // the name sets the group (the volume channel of its streams).
    static std::shared_ptr<TSound> Get(str name, bool inMemory, int32_t group);

    // Starts one playing use; empty without data or without a sound manager.
    std::shared_ptr<TSoundInstance> Play(bool loop);
    // Stops every playing instance; true when at least one was stopped.
    bool Stop();
    bool StopInstance(const std::shared_ptr<TSoundInstance>& instance);
    void QueueNextForInstance(const std::shared_ptr<TSoundInstance>& instance,
                              TSoundCallBack* callback, const std::shared_ptr<TSound>& next);

    const std::shared_ptr<TSoundData>& GetData() const { return mData; }

private:
    std::shared_ptr<TSound> Self();

    std::shared_ptr<TSoundData> mData;
};

// The asset key of a sound: "%s;%d;%d" of the name, in-memory flag, group.
str MakeSoundKey(str name, bool inMemory, int32_t group);
// Cuts a "?..." suffix off name; when the suffix holds "group=" (exact
// case), *group becomes the number after it (read like atoi).
str SplitSoundName(str name, int32_t* group);

#endif  // VELM_FRAMEWORK_AUDIO_TSOUND_H
