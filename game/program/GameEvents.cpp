/*
 * Reacts to window and application events before the window manager sees them. HandleGameEvent
 * picks the reaction by event type and passes the activation change to OnActivationChanged. Its
 * result tells the caller whether to go on.
 */
#include "game/program/GameEvents.h"

#include "framework/core/TEvent.h"
#include "framework/script/TScript.h"
#include "game/program/TGameHost.h"
#include "game/program/TGameOptions.h"
#include "game/program/TRedrawTask.h"

// QuitGame is called if the scripts define it; otherwise a "Quit" message is posted. Either way
// the close event itself does not end the loop.
const char kCloseRequestScript[] =
    "if QuitGame then QuitGame() else PostMessage(CreateNamedMessage(kQuitNow, 'Quit')) end";

namespace {

void OnActivationChanged(TGameHost* host, TRedrawTask* redraw) {
    // The host's present state decides, not the event's content, so the redraw task, the message
    // and the modal clock all follow one answer.
    const bool foreground = host->IsForeground();
    if (redraw) {
        if (foreground) {
            redraw->SetEnabled(true);
            redraw->SetFrameRate(redraw->GetFrameRate());
        } else {
            redraw->SetEnabled(false);
            redraw->Stop();
        }
    }
    if (foreground) {
        host->PostMessage(kActivateMessage, "Activate");
    } else {
        host->PostMessage(kDeactivateMessage, "Deactivate");
    }
    host->PauseTopModalClock(!foreground);
}

}  // namespace

bool HandleGameEvent(const TEvent& event, TRedrawTask* redraw) {
    TGameHost* host = GetGameHost();
    switch (event.type) {
        case kEventQuit:
            return false;
        case kEventClose:
            if (TScript* script = host->GetScript()) script->DoLuaString(kCloseRequestScript);
            break;
        case kEventToggleFullscreen:
            if (TGameOptions* options = TGameOptions::Instance()) options->SaveFullScreen();
            break;
        case kEventActivate:
            OnActivationChanged(host, redraw);
            break;
        default:
            break;
    }
    // Reached by handled events as well, after the game's own reaction.
    host->HandleEvent(event);
    return true;
}
