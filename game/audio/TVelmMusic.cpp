/*
 * Drives the music as a small state machine that advances in Tick. While an instance plays, a tick
 * only moves a running fade; without one, it counts down mGap and then calls StartNextTrack.
 * SetMusicState starts no sound itself: it records the wish and begins a fade, and the new track
 * follows once the old instance is gone. The end callback reports that moment through
 * OnTrackEnded, which clears mInstance and so lets the ticks go on to the pause.
 */
#include "game/audio/TVelmMusic.h"

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSound.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundManager.h"
#include "framework/core/TRandom15.h"
#include "framework/core/TTaskList.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TPrefs.h"
#include "game/program/TGameOptions.h"
#include "game/script/VelmMusicFunctions.h"

namespace {

TVelmMusic* gInstance = nullptr;

const char kSilent[] = "silent";
const char kLoopingState[] = "factory_wait";
const char kNormalState[] = "normal";
// Levels are thousandths of full volume: 750 reaches the channel as 0.75.
const int32_t kDefaultMusicLevel = 750;
// The pause after a track: kGapBase to kGapBase + kGapSpread - 1 ms.
const uint32_t kGapBase = 1000;
const int kGapSpread = 9000;

struct TStateTrack {
    const char* state;
    const char* track;
};
const TStateTrack kStateTracks[] = {
    {"mainmenu", "music/gameplay4.ogg"},
    {"normal", "music/gameplay4.ogg"},
    {"factory_wait", "music/minigame_wait.ogg"},
    {"factory", "music/minigame.ogg"},
};

void SetMusicVolume(float volume) {
    if (TSoundManager* manager = CurrentSoundManager()) manager->SetChannelVolume(kMusicChannel, volume);
}

}  // namespace

str MusicStateTrack(str state) {
    for (const TStateTrack& entry : kStateTracks) {
        if (state == str(entry.state)) return str(entry.track);
    }
    return str();
}

void TMusicEndCallback::OnSoundEvent(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>) {
    if (TVelmMusic* music = TVelmMusic::Instance()) music->OnTrackEnded(instance);
}

bool TMusicTicker::Animate() {
    TVelmMusic* music = TVelmMusic::Instance();
    if (music == nullptr) return false;
    music->Tick();
    return true;
}

TVelmMusic::TVelmMusic(TTaskList* tasks)
    : mGap(0), mFade(0), mFadeLength(0), mEndCallback(nullptr) {
    gInstance = this;
    mEndCallback = new TMusicEndCallback();
    if (tasks) {
        TMusicTicker* ticker = new TMusicTicker();
        ticker->Schedule(kMusicTickPeriod, true, true, false);
        // No pointer to the ticker is kept; it ends by itself when Animate finds no controller.
        tasks->Add(ticker);
    }
    RegisterVelmMusicFunctions(this);
}

TVelmMusic::~TVelmMusic() {
    // Cleared before the sounds stop, so that an end event raised by Stop finds no controller and
    // leaves mInstance alone.
    gInstance = nullptr;
    if (mInstance) mInstance->Stop();
    if (mSound) mSound->Stop();
    delete mEndCallback;
    mEndCallback = nullptr;
    UnregisterVelmMusicFunctions();
    mInstance.reset();
    mSound.reset();
}

TVelmMusic* TVelmMusic::Instance() { return gInstance; }

int32_t TVelmMusic::MusicLevel() const {
    TGameOptions* options = TGameOptions::Instance();
    if (options == nullptr) return kDefaultMusicLevel;
    TPrefs* prefs = options->GetPrefs();
    // Read again at each fade step and track start; a level changed in between is not applied to
    // the playing track by this class.
    return prefs->GetInt("musiclevel", kDefaultMusicLevel, prefs->GetInt("curuser", -1, -1));
}

void TVelmMusic::SetMusicState(str state, str track) {
    // Silence is only noted here: the playing track is not faded, and mState changes when
    // TrackToPlay takes up the request.
    if (state == str(kSilent)) {
        mRequestedTrack = str(kSilent);
        return;
    }
    // A named track without a file voids the whole call, so state and music stay as they were.
    if (!track.IsEmpty() && !FileExists(track)) return;
    if (state == mState && track.IsEmpty()) return;
    if (mInstance) {
        StartFade(kMusicFadeLength);
        mGap = 0;
    }
    // Only a plain change to "normal" waits out the rest of a pause; another state or a named
    // track starts at the next tick.
    if (state != str(kNormalState) || !track.IsEmpty()) mGap = 0;
    mState = state;
    mRequestedTrack = track;
}

void TVelmMusic::StartFade(uint32_t length) {
    // A running fade is not restarted, so quick state changes in a row cannot prolong the old
    // track.
    if (mFade != 0) return;
    mFade = length;
    mFadeLength = length;
}

void TVelmMusic::Tick() {
    if (mInstance) {
        if (mFade == 0) return;
        mFade = mFade > kMusicTickPeriod ? mFade - kMusicTickPeriod : 0;
        // With level 750, the first tick of a 1000 ms fade gives 900 * 750 / 1000 = 675, a volume
        // of 0.675. A zero mFadeLength never gets here, since mFade would be zero too.
        const int64_t level = static_cast<int64_t>(mFade) * MusicLevel() / static_cast<int64_t>(mFadeLength);
        if (level <= 0) {
            mInstance->Stop();
        } else {
            SetMusicVolume(static_cast<float>(level) / 1000.0f);
        }
        return;
    }
    // A pause of 250 ms runs 250, 150, 50, 0, and the tick after that starts the track.
    if (mGap > kMusicTickPeriod) {
        mGap -= kMusicTickPeriod;
    } else if (mGap > 0) {
        mGap = 0;
    } else {
        StartNextTrack();
    }
}

void TVelmMusic::StartNextTrack() {
    const int32_t level = MusicLevel();
    if (mInstance) {
        // The end callback clears the instance at once.
        std::shared_ptr<TSoundInstance> playing = mInstance;
        playing->Stop();
        mInstance.reset();
        mSound.reset();
    }
    mGap = 0;
    mFade = 0;
    str track = TrackToPlay();
    if (track.IsEmpty()) {
        mSound.reset();
    } else if (!FileExists(track)) {
        // The insertion succeeds only the first time, which keeps the retries at every tick from
        // flooding the log.
        if (mMissingTracks.insert(track).second) TraceLog("Music track not found: %s", track.CStr());
        mSound.reset();
        track = str();
    } else {
        mSound = TSound::Get(track, false, kMusicChannel);
        std::shared_ptr<TSoundInstance> instance;
        if (mSound) {
            // The last fade left the channel nearly silent, so the volume is restored before the
            // track starts.
            SetMusicVolume(static_cast<float>(level) / 1000.0f);
            instance = mSound->Play(mState == str(kLoopingState));
        }
        if (instance) {
            mInstance = instance;
            mInstance->QueueNext(mEndCallback, std::shared_ptr<TSound>());
            // Drawn at the start but counted down only after the track ends. A random value of
            // 12345 gives 3345 + 1000 = 4345 ms.
            mGap = static_cast<uint32_t>(Random15() % kGapSpread) + kGapBase;
        } else {
            mSound.reset();
            track = str();
        }
    }
    mCurrentTrack = track;
    // A request holds for one start; after it, or after its failure, the state's own track is
    // next.
    mRequestedTrack = str();
}

str TVelmMusic::TrackToPlay() {
    str track = mRequestedTrack;
    if (track == str(kSilent)) {
        mState = str(kSilent);
        return str();
    }
    if (track.IsEmpty()) return MusicStateTrack(mState);
    return track;
}

void TVelmMusic::OnTrackEnded(const std::shared_ptr<TSoundInstance>& instance) {
    // A late event from an earlier instance must not clear the one playing now.
    if (instance != mInstance) return;
    mInstance.reset();
    mSound.reset();
}
