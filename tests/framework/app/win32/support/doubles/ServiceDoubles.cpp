// Recording doubles of the sound manager and the texture loader (the vector
// drawer and the font cache are the real ones).
#include <memory>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"

namespace {
int FrameworkExists() { return TFramework::Instance() ? 1 : 0; }

// A loaded texture that notes when it goes, and whether the asset registry
// (which real textures use as they go) still exists then.
class RecordingTexture : public TTexture {
public:
    explicit RecordingTexture(str name) : mName(name) {}
    ~RecordingTexture() override {
        JournalAdd("Texture.dtor(%s) registry=%d", mName.CStr(), GetAssetManager() ? 1 : 0);
    }

private:
    str mName;
};
}  // namespace

TSoundManager::TSoundManager() { JournalAdd("SoundManager.ctor"); }

TSoundManager::~TSoundManager() { JournalAdd("SoundManager.dtor framework=%d", FrameworkExists()); }

bool TSoundManager::Init() {
    JournalAdd("SoundManager.Init");
    return FakeAudio().initResult;
}

void TSoundManager::SetActive(bool active) { JournalAdd("SoundManager.SetActive(%d)", active); }

void TSoundManager::DispatchCallbacks() { ++FakeAudio().dispatchCalls; }

float TSoundManager::GetVolume(int32_t channel) {
    return channel == -1 ? FakeAudio().masterVolume : -1.0f;
}

void TSoundManager::SetMasterVolume(float volume) { FakeAudio().masterVolume = volume; }

TSoundServices SetSoundServices(const TSoundServices& services) {
    TSoundServices previous = FakeAudio().services;
    FakeAudio().services = services;
    return previous;
}

std::shared_ptr<TTexture> TTexture::GetSimple(str name) {
    JournalAdd("Texture.GetSimple(%s)", name.CStr());
    return std::make_shared<RecordingTexture>(name);
}

// No render textures without a display: the vector drawer's calibration
// falls back to its default offsets.
std::shared_ptr<TTexture> TTexture::Create(int, int, bool) { return std::shared_ptr<TTexture>(); }
