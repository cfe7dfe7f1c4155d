// Recording doubles of the sound manager, the host bridge, the vector drawer,
// the font cache and the texture loader.
#include <memory>

#include "framework/audio/TSoundManager.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"
#include "web/HostBridge.h"

namespace {
int FrameworkExists() { return TFramework::Instance() ? 1 : 0; }
}  // namespace

TSoundManager::TSoundManager() { JournalAdd("SoundManager.ctor"); }

TSoundManager::~TSoundManager() { JournalAdd("SoundManager.dtor framework=%d", FrameworkExists()); }

bool TSoundManager::Init() {
    JournalAdd("SoundManager.Init");
    return FakeAudio().initResult;
}

void TSoundManager::SetActive(bool active) { JournalAdd("SoundManager.SetActive(%d)", active); }

void TSoundManager::DispatchCallbacks() { ++FakeAudio().dispatchCalls; }

void SetTPZMode() {
    JournalAdd("SetTPZMode");
    FakeHostBridge().tpz = true;
}

void SetVantroMode() {
    JournalAdd("SetVantroMode");
    FakeHostBridge().vantro = true;
}

bool IsVantroMode() { return FakeHostBridge().vantro; }

void SendSessionReady() { ++FakeHostBridge().sessionReadyCalls; }

bool IsHostPaused() {
    TFakeHostBridge& bridge = FakeHostBridge();
    if (bridge.pausedCalls <= 0) return false;
    --bridge.pausedCalls;
    return true;
}

uint32_t GetHostPausedTime() { return FakeHostBridge().pausedTime; }

void OnHostCommand(int32_t code, int32_t lParam) {
    JournalAdd("OnHostCommand(%d,%d)", code, lParam);
}

TQvMiniVecDraw::TQvMiniVecDraw() { JournalAdd("VectorDrawer.ctor"); }

TQvMiniVecDraw::~TQvMiniVecDraw() { JournalAdd("VectorDrawer.dtor framework=%d", FrameworkExists()); }

void TQvMiniVecDraw::Calibrate() { JournalAdd("VectorDrawer.Calibrate"); }

void ClearFontCache() { JournalAdd("ClearFontCache framework=%d", FrameworkExists()); }

std::shared_ptr<TTexture> TTexture::GetSimple(str name) {
    JournalAdd("Texture.GetSimple(%s)", name.CStr());
    return std::make_shared<TTexture>();
}
