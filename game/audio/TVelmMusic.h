// TVelmMusic: which music plays. The scripts name a music state ("mainmenu",
// "normal", "factory_wait", "factory", "silent") or a track; the controller
// fades the current track out over one second and then starts the new
// state's track on the music channel (1001) at the current player's music
// level. A track that ends by itself is followed, after a random pause of 1
// to 10 s, by the state's track again ("factory_wait" loops instead).
//
// A TMusicTicker ticks it every 100 ms (the ticker ends once no controller
// exists); a TMusicEndCallback tells it that its track ended. Exactly one
// exists at a time (Instance); the constructor registers SetMusicState,
// PauseMusic and ResumeMusic and the destructor sets them to nil. Main thread
// only.
#ifndef VELM_GAME_AUDIO_TVELMMUSIC_H
#define VELM_GAME_AUDIO_TVELMMUSIC_H

#include <cstdint>
#include <memory>
#include <set>

#include "framework/audio/TSoundCallBack.h"
#include "framework/core/TAnimTask.h"
#include "framework/core/str.h"

class TSound;
class TSoundInstance;
class TTaskList;

// The volume channel of music.
const int32_t kMusicChannel = 1001;
// Milliseconds between ticks.
const uint32_t kMusicTickPeriod = 100;
// The fade of a state change, in milliseconds.
const uint32_t kMusicFadeLength = 1000;

// The track of a music state; empty for "silent" and unknown states.
str MusicStateTrack(str state);

class TMusicEndCallback : public TSoundCallBack {
public:
    void OnSoundEvent(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override;
};

class TMusicTicker : public TAnimTask {
public:
    // false, ending the task, once no controller exists.
    bool Animate() override;
};

class TVelmMusic {
public:
    // Adds its ticker to tasks (the application task list; null: none, the
    // owner calls Tick).
    explicit TVelmMusic(TTaskList* tasks);
    virtual ~TVelmMusic();
    TVelmMusic(const TVelmMusic&) = delete;
    TVelmMusic& operator=(const TVelmMusic&) = delete;

    static TVelmMusic* Instance();

    void SetMusicState(str state, str track);
    void Tick();
    void StartNextTrack();
    str TrackToPlay();
    void StartFade(uint32_t length);
    void OnTrackEnded(const std::shared_ptr<TSoundInstance>& instance);

    str GetState() const { return mState; }
    str GetCurrentTrack() const { return mCurrentTrack; }
    str GetRequestedTrack() const { return mRequestedTrack; }
    bool IsPlaying() const { return mInstance != nullptr; }
    uint32_t GetGap() const { return mGap; }
    uint32_t GetFade() const { return mFade; }
    const std::shared_ptr<TSoundInstance>& GetInstance() const { return mInstance; }

private:
    // "musiclevel" of the current user, 750 without options.
    int32_t MusicLevel() const;

    str mState;
    str mCurrentTrack;
    str mRequestedTrack;
    std::shared_ptr<TSound> mSound;
    std::shared_ptr<TSoundInstance> mInstance;
    uint32_t mGap;
    uint32_t mFade;
    uint32_t mFadeLength;
    TMusicEndCallback* mEndCallback;
    // Tracks found missing, each logged once: the controller tries a state's
    // track again every tick.
    std::set<str> mMissingTracks;
};

#endif  // VELM_GAME_AUDIO_TVELMMUSIC_H
