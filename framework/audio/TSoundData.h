// TSoundData: what the decoder learned about one Ogg Vorbis file, and either
// the whole sound decoded to 16-bit PCM (short sounds held in memory) or an
// open decoder that the spoolers decode from while the sound plays.
// Owned by its TSound; streams and spoolers hold it weakly.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDDATA_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDDATA_H

#include <cstdint>
#include <memory>
#include <set>

#include "framework/audio/TStreamNotify.h"
#include "framework/core/str.h"

struct OggVorbis_File;
class TFile;
class TSound;
class TSoundInstance;

typedef std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>>
    TSoundInstanceSet;

// Sounds held in memory and at most this long are decoded whole at load.
const double kWholeDecodeSeconds = 2.0;

class TSoundData : public TStreamNotify {
public:
    TSoundData();
    // Frees the PCM, clears the decoder (closing the file or freeing the
    // memory copy) and empties the instance set.
    ~TSoundData() override;
    TSoundData(const TSoundData&) = delete;
    TSoundData& operator=(const TSoundData&) = delete;

    // Opens the decoder over file, which it takes in every case (closed on
    // failure, or once copied into memory). streamFromFile: the decoder
    // reads the file as the sound plays; otherwise the file is copied into
    // memory, and a copy of at most kWholeDecodeSeconds is decoded whole.
    bool Open(TFile* file, bool streamFromFile);

    // A stream that played this data has switched away from it or ended:
    // tells the instance's callback (main thread, sound lock held).
    void OnStreamEvent(TSoundStream* stream) override;

    TSoundInstanceSet& Instances() { return mInstances; }
    int32_t GetGroup() const { return mGroup; }
    void SetGroup(int32_t group) { mGroup = group; }
    str GetName() const { return mName; }
    void SetName(str name) { mName = name; }
    TSound* GetOwner() const { return mOwner; }
    void SetOwner(TSound* owner) { mOwner = owner; }

    const uint8_t* GetPcm() const { return mPcm; }
    int32_t GetPcmCapacity() const { return mPcmCapacity; }
    int32_t GetDecodedBytes() const { return mDecodedBytes; }
    OggVorbis_File* GetDecoder() const { return mDecoder; }
    int32_t GetSamplesPerSecond() const { return mSamplesPerSecond; }
    int32_t GetChannels() const { return mChannels; }
    double GetDuration() const { return mDuration; }

private:
    void DecodeWhole();
    void CloseDecoder();

    TSoundInstanceSet mInstances;
    int32_t mGroup;
    uint8_t* mPcm;
    int32_t mSamplesPerSecond;
    int32_t mChannels;
    double mDuration;
    int32_t mPcmCapacity;
    int32_t mDecodedBytes;
    OggVorbis_File* mDecoder;
    str mName;
    TSound* mOwner;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDDATA_H
