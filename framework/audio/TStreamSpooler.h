// TStreamSpooler: the PCM source a streamed sound buffer reads from, half a
// buffer at a time. Spoolers are used only under the sound lock.
#ifndef VELM_FRAMEWORK_AUDIO_TSTREAMSPOOLER_H
#define VELM_FRAMEWORK_AUDIO_TSTREAMSPOOLER_H

#include <cstdint>

class TStreamSpooler {
public:
    virtual ~TStreamSpooler() {}
    // Fills bytes bytes at destination (silence where the source has
    // nothing) and sets *count to the bytes it delivered. false: the source
    // has ended and was not looped.
    virtual bool Read(int32_t bytes, uint8_t* destination, int32_t* count, bool loop) = 0;
    // Places the source at a time in seconds.
    virtual void Seek(float seconds) = 0;
    virtual float GetDuration() = 0;
    // Gives the spooler up; the caller never uses it afterwards.
    virtual void Dispose() {}
    // Back to the start of the source.
    virtual void Rewind() {}
};

#endif  // VELM_FRAMEWORK_AUDIO_TSTREAMSPOOLER_H
