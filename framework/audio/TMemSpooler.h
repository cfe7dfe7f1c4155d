// TMemSpooler: reads one sound's data, copying from its decoded PCM or
// decoding its Ogg stream on demand. Each playing use has its own spooler
// and position; the spoolers of one sound share its one decoder, so every
// read first seeks the decoder to the spooler's own position.
#ifndef VELM_FRAMEWORK_AUDIO_TMEMSPOOLER_H
#define VELM_FRAMEWORK_AUDIO_TMEMSPOOLER_H

#include <memory>

#include "framework/audio/TStreamSpooler.h"

class TSoundData;

class TMemSpooler : public TStreamSpooler {
public:
    explicit TMemSpooler(const std::shared_ptr<TSoundData>& data);

    bool Read(int32_t bytes, uint8_t* destination, int32_t* count, bool loop) override;
    void Seek(float seconds) override;
    float GetDuration() override;
    // Deletes the spooler.
    void Dispose() override;
    void Rewind() override;

    // Byte offset into the PCM, or the decoder's sample position.
    int32_t GetPosition() const { return mPosition; }

private:
    // One pass over the source; sets *ended when it ran out.
    bool ReadOnce(TSoundData* data, int32_t bytes, uint8_t* destination, int32_t* count,
                  bool* ended);

    std::weak_ptr<TSoundData> mData;
    int32_t mPosition;
};

#endif  // VELM_FRAMEWORK_AUDIO_TMEMSPOOLER_H
