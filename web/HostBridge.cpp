// The host bridge's state and rules. Every platform call goes through
// THostBridgeSystem; see HostBridge.h for the rules themselves.
#include "web/HostBridge.h"

#include "framework/core/CommandLine.h"
#include "framework/core/ProgramObjects.h"
#include "web/ScriptPieces.h"
#include "web/THostBridgeSystem.h"

const char kSessionReadyScript[] = "SessionReady(\"<data></data>\")";

namespace {
struct THostBridgeState {
    bool tpzMode = false;
    bool vantroMode = false;
    bool sessionReadySent = false;
    bool mutedByHost = false;
    bool volumeSaved = false;
    float savedVolume = 0.0f;
    bool hostPaused = false;
    bool started = false;
    uint32_t pauseStartTick = 0;
    uint32_t totalPausedTime = 0;
};

// gSystem stays outside this block, so ResetHostBridge clears the flags and times but keeps an
// installed system.
THostBridgeState gState;
THostBridgeSystem* gSystem = nullptr;

// Looked up afresh on each use, so a system set through the seam takes effect from the next call.
THostBridgeSystem* System() { return gSystem ? gSystem : GetPlatformHostBridgeSystem(); }
}  // namespace

void SetTPZMode() { gState.tpzMode = true; }

void SetVantroMode() { gState.vantroMode = true; }

bool IsVantroMode() { return gState.vantroMode; }

bool IsHostMode() { return gState.tpzMode || gState.vantroMode; }

void SendSessionReady() {
    if (!IsHostMode() || gState.sessionReadySent) return;
    // Set before posting and not taken back: if PostScriptToHost finds no host window, the call is
    // not tried again.
    gState.sessionReadySent = true;
    PostScriptToHost(kSessionReadyScript, true);
}

bool IsHostPaused() { return IsHostMode() && gState.hostPaused; }

uint32_t GetHostPausedTime() {
    if (!IsHostMode()) return 0;
    uint32_t total = gState.totalPausedTime;
    // Adds the running pause to the finished ones: 300 ms stored, begun at tick 1000 and now 1250,
    // gives 550. Unsigned subtraction stays right when the tick counter wraps once.
    if (gState.hostPaused) total += System()->GetTicks() - gState.pauseStartTick;
    return total;
}

void OnHostCommand(int32_t code, int32_t /*lParam*/) {
    if (!IsHostMode()) return;
    switch (code) {
    case kHostMuteOn:
        gState.mutedByHost = true;
        break;
    case kHostMuteOff:
        gState.mutedByHost = false;
        break;
    case kHostPauseOn:
        // A button held down in the game would keep the page's mouse.
        if (IsParentHostMode()) System()->ReleaseMouseCapture();
        EnterHostPause();
        break;
    case kHostGameStart:
        gState.started = true;
        GetHostPauseClock().Reset();
        GetHostPauseClock().Resume();
        LeaveHostPause();
        break;
    case kHostPauseOff:
    case kHostGameContinue:
    case kHostSessionStart:
    case kHostCustomReturn:
        LeaveHostPause();
        break;
    default:  // menu, restart and unknown codes only re-evaluate the mute rule
        break;
    }
    // Runs after the switch because the rule reads the mute, pause and started flags that the
    // command has just changed.
    UpdateHostMute();
}

void PostScriptToHost(const char* text, bool pause) {
    THostBridgeSystem* system = System();
    if (IsParentHostMode() || !system->HasHostWindow()) {
        gState.started = true;
        return;
    }
    if (gState.vantroMode) pause = false;
    for (const TScriptPiece& piece : SplitScriptText(text)) {
        system->PostToHost(piece.wParam, piece.lParam);
    }
    // The pause begins only after the pieces are posted and before the mute rule, which must see
    // hostPaused to silence the game.
    if (pause) EnterHostPause();
    UpdateHostMute();
}

void EnterHostPause() {
    // A repeated pause keeps the first start tick; taking a new one would lose the time already
    // spent paused. Muting is left to the callers, which run UpdateHostMute afterwards.
    if (gState.hostPaused) return;
    THostBridgeSystem* system = System();
    gState.hostPaused = true;
    gState.pauseStartTick = system->GetTicks();
    GetHostPauseClock().Pause();
    system->ShowArrowCursor();
}

void LeaveHostPause() {
    if (!gState.hostPaused) return;
    THostBridgeSystem* system = System();
    gState.hostPaused = false;
    // Moves the finished pause into the total, so a pause from tick 1000 to 1250 adds 250; with
    // hostPaused cleared, GetHostPausedTime does not count it twice.
    gState.totalPausedTime += system->GetTicks() - gState.pauseStartTick;
    gState.pauseStartTick = 0;
    system->RestoreGameCursor();
}

void UpdateHostMute() {
    if (!IsHostMode()) return;  // the game's volume is its own
    bool silent;
    if (gState.vantroMode) {
        silent = gState.mutedByHost || gState.hostPaused;
    } else {
        // Before the start the game is silent here even when the host neither mutes nor pauses it.
        silent = gState.mutedByHost || gState.hostPaused || !gState.started;
    }
    THostBridgeSystem* system = System();
    if (silent) {
        // Already held: reading the volume again would save the 0 written below and lose the value
        // to restore.
        if (gState.volumeSaved) return;
        float volume = 0.0f;
        // No sound yet: nothing to hold; the next command tries again.
        if (!system->GetMasterVolume(&volume)) return;
        // Marked only after a successful read, so a volume that was never read is not written back
        // later.
        gState.volumeSaved = true;
        gState.savedVolume = volume;
        system->SetMasterVolume(0.0f);
    } else if (gState.volumeSaved) {
        system->SetMasterVolume(gState.savedVolume);
        gState.volumeSaved = false;
        gState.savedVolume = 0.0f;
    }
}

void SetGameMasterVolume(float volume) {
    // Writing through would break the silence. With 0.8 saved, a change to 0.5 stays unheard and
    // 0.5 is what returns when the silence ends.
    if (IsHostMode() && gState.volumeSaved) {
        gState.savedVolume = volume;
        return;
    }
    System()->SetMasterVolume(volume);
}

void SetHostBridgeSystem(THostBridgeSystem* system) { gSystem = system; }

void ResetHostBridge() { gState = THostBridgeState(); }
