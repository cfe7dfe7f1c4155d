// Platform parts of the web services on systems other than Windows (the
// native build): there is no host window and no network back-end. The
// Windows versions are in win32/.
#if !defined(_WIN32)

#include <chrono>

#include "web/HiscoreServerAbi.h"
#include "web/HttpRequest.h"
#include "web/THostBridgeSystem.h"

namespace {
// No page carries the program here: nothing is posted, the cursor is the
// system's; the volume is whatever the owner of the sound hooked in.
class TNoHostBridgeSystem : public THostBridgeSystem {
public:
    uint32_t GetTicks() override {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    bool HasHostWindow() override { return false; }
    void PostToHost(uint32_t, uint32_t) override {}
    void ReleaseMouseCapture() override {}
    void ShowArrowCursor() override {}
    void RestoreGameCursor() override {}
    bool GetMasterVolume(float* volume) override { return ReadHostMasterVolume(volume); }
    void SetMasterVolume(float volume) override { WriteHostMasterVolume(volume); }
};
}  // namespace

THostBridgeSystem* GetPlatformHostBridgeSystem() {
    static TNoHostBridgeSystem system;
    return &system;
}

// No network back-end: every request fails at once (TSimpleHttp keeps and
// frees the record).
void* OpenHttpSession() { return nullptr; }

bool StartHttpRequestThread(HttpRequest* /*record*/) { return false; }

void CloseHttpSessionForTest() {}

// No server library here: the high-score client works over its HTTP client.
void* LoadHiscoreServerModule(const char* /*fileName*/) { return nullptr; }

void* FindHiscoreServerExport(void* /*module*/, const char* /*name*/) { return nullptr; }

void FreeHiscoreServerModule(void* /*module*/) {}

void SetHiscoreLibraryFolder(const char* /*folder*/) {}

#endif  // !_WIN32
