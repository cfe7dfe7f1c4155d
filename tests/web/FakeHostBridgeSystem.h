// A recording stand-in for the host bridge's platform calls: a settable tick
// counter, a host window that exists or not, the posted pieces, the cursor
// calls and a master volume.
#ifndef VELM_TESTS_WEB_FAKEHOSTBRIDGESYSTEM_H
#define VELM_TESTS_WEB_FAKEHOSTBRIDGESYSTEM_H

#include <string>
#include <vector>

#include "framework/core/CommandLine.h"
#include "web/HostBridge.h"
#include "web/ScriptPieces.h"
#include "web/THostBridgeSystem.h"

class FakeHostBridgeSystem : public THostBridgeSystem {
public:
    FakeHostBridgeSystem() {
        ResetHostBridge();
        SetProgramCommandLine("");
        SetHostBridgeSystem(this);
    }
    ~FakeHostBridgeSystem() override {
        SetHostBridgeSystem(nullptr);
        ResetHostBridge();
        SetProgramCommandLine("");
    }

    uint32_t GetTicks() override { return ticks; }
    bool HasHostWindow() override { return hostWindow; }
    void PostToHost(uint32_t wParam, uint32_t lParam) override {
        pieces.push_back(TScriptPiece{wParam, lParam});
    }
    void ReleaseMouseCapture() override { calls.push_back("ReleaseCapture"); }
    void ShowArrowCursor() override { calls.push_back("Arrow"); }
    void RestoreGameCursor() override { calls.push_back("GameCursor"); }
    bool GetMasterVolume(float* out) override {
        ++volumeReads;
        if (!hasSound) return false;
        *out = volume;
        return true;
    }
    void SetMasterVolume(float v) override {
        ++volumeWrites;
        volume = v;
    }

    // The texts that the posted pieces make, joined as the control would.
    std::vector<std::string> PostedTexts() const {
        TScriptReceiver receiver;
        std::vector<std::string> texts;
        for (const TScriptPiece& p : pieces) {
            if (receiver.AppendScriptMessage(p.wParam, p.lParam)) {
                texts.push_back(receiver.GetText());
                receiver.Clear();
            }
        }
        return texts;
    }

    uint32_t ticks = 1000;
    bool hostWindow = true;
    bool hasSound = true;
    float volume = 0.6f;
    int volumeReads = 0;
    int volumeWrites = 0;
    std::vector<TScriptPiece> pieces;
    std::vector<std::string> calls;
};

#endif  // VELM_TESTS_WEB_FAKEHOSTBRIDGESYSTEM_H
