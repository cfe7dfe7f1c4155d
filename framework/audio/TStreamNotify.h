// TStreamNotify: the receiver of the events of a stream it fed (the sound
// data). Called on the main thread with the sound lock held.
#ifndef VELM_FRAMEWORK_AUDIO_TSTREAMNOTIFY_H
#define VELM_FRAMEWORK_AUDIO_TSTREAMNOTIFY_H

class TSoundStream;

class TStreamNotify {
public:
    virtual ~TStreamNotify() {}
    // The stream has switched away from this source or has ended.
    virtual void OnStreamEvent(TSoundStream* stream) = 0;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSTREAMNOTIFY_H
