// TSoundManager: the owner of the sound device, the streams and the worker
// thread. The framework core uses only what is declared here; the audio
// subsystem defines it.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H

class TSoundManager {
public:
    // Its clock, state record and the named mutex "TSoundManagerMutex".
    TSoundManager();
    // Stops the worker thread and waits until it has ended.
    virtual ~TSoundManager();

    // First call: starts the worker thread and DirectSound on the main
    // window; later calls do nothing more. false: the program runs silent.
    bool Init();
    // false when the window is minimised or the application deactivated,
    // true when shown or activated again.
    void SetActive(bool active);
    // Runs the pending end-of-sound callbacks on the calling (main) thread.
    void DispatchCallbacks();
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H
