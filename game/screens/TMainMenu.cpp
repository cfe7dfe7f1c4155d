/*
 * Plays the main menu's timed intro as a state machine driven by a fixed tick. DoIntro, called
 * from script through a global function, moves it out of idle; OnTaskAnimate then adds the tick to
 * a per-phase time, turns that into an opacity and spreads it over the child windows with TFader.
 * Each phase resets the time before handing over to the next, and the last one queues a command
 * and ends the animation.
 */
#include "game/screens/TMainMenu.h"

#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "game/program/GameUtilities.h"
#include "game/program/TGameHost.h"
#include "game/script/LiveBinding.h"

namespace {

const char kIntroButton[] = "intro_button";
const char kIntroText[] = "intro_text";
const char kDoIntroGlobal[] = "DoIntro";
const char kFinishCommand[] = "MainMenuFinishIntro";

int ScriptDoIntro(lua_State* L) {
    // Lua calls this without an object, so the window is looked up from the closure; when none is
    // found the call does nothing.
    if (TMainMenu* menu = static_cast<TMainMenu*>(LiveWindowOfClosure(L))) menu->DoIntro();
    return 0;
}

// 1 - time / length, 0 once the time passes the length.
double FadeOut(uint32_t time, uint32_t length) {
    // The cast makes the division a real one: 400 of 1000 ms gives 0.6. The clamp yields exactly 0
    // at the end, which OnTaskAnimate tests with ==.
    double a = 1 - double(time) / length;
    return a < 0 ? 0 : a;
}

// time / length, at most 1.
double FadeIn(uint32_t time, uint32_t length) {
    // Capped at exactly 1, the value that ends the fade-in phase.
    double a = double(time) / length;
    return a > 1 ? 1 : a;
}

}  // namespace

bool TMainMenu::TFader::Visit(TWindow* window) {
    if (TText* text = TText::Cast(window))
        text->SetAlpha(float(mAlpha));
    else if (TImage* image = TImage::Cast(window))
        image->SetAlpha(float(mAlpha));
    // Passing the same spider on to the children is what carries the opacity down to nested
    // windows.
    window->ForEachChild(this, false);
    return true;
}

VELM_CLASS_IMPL_AS(TMainMenu, TWindow, "TMainMenu", &TMainMenu::Create)

TWindow* TMainMenu::Create() {
    return new TMainMenu();
}

TMainMenu::TMainMenu() : mClock(0), mIntroTime(0), mIntroState(kIdle), mToken(RegisterLiveWindow(this)) {
    SetLiveGlobal(kDoIntroGlobal, &ScriptDoIntro, mToken);
}

TMainMenu::~TMainMenu() {
    // The token is given up first, then the global is set to nil, so scripts no longer reach this
    // window through DoIntro.
    ForgetLiveWindow(mToken);
    TWindowManager* manager = TWindowManager::Instance();
    if (TWindowScript* script = manager ? manager->GetScript() : nullptr) {
        lua_State* L = script->GetState();
        lua_pushstring(L, kDoIntroGlobal);
        lua_pushnil(L);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    GetGameHost()->ShowSystemCursor(true);
    for (std::shared_ptr<TTexture>& image : mImages) image.reset();
}

void TMainMenu::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    // The period has to match the kTick that OnTaskAnimate adds, as the phase times are counted in
    // ticks and not read from a clock.
    StartAnimation(kTick, true, true, false);
}

void TMainMenu::Draw() {
    // The image slots stay empty: nothing more to draw than the children.
    TWindow::Draw();
}

void TMainMenu::DoIntro() {
    // The state never returns to idle, so the intro plays once per window and further calls are
    // ignored.
    if (mIntroState != kIdle) return;
    mIntroTime = 0;
    mIntroState = kMenuFadingOut;
}

void TMainMenu::Fade(double alpha) {
    TFader fader(alpha);
    ForEachChild(&fader, false);
}

bool TMainMenu::OnTaskAnimate() {
    mClock += kTick;
    // Only a tick that fades the menu changes what it shows; the idle menu
    // and the intro standing still ask for no frame, so a still menu
    // presents none.
    bool changed = false;
    switch (mIntroState) {
        case kMenuFadingOut: {
            mIntroTime += kTick;
            const double a = FadeOut(mIntroTime, kMenuFadeTime);
            Fade(a);
            changed = true;
            // Reached on the 25th tick, 25 * 40 = 1000 ms. The button appears only now, when the
            // rest of the menu is invisible.
            if (a == 0) {
                mIntroTime = 0;
                mIntroState = kIntroFadingIn;
                TWindow* button = FindChild(kIntroButton, -1);
                WindowShow(button);
                if (button) {
                    // The text starts at opacity 0, or it would show in full until the first
                    // fade-in tick sets 0.04.
                    if (TText* text = FindTextWindow(button, kIntroText)) text->SetAlpha(0);
                }
            }
            break;
        }
        case kIntroFadingIn: {
            mIntroTime += kTick;
            const double a = FadeIn(mIntroTime, kIntroFadeTime);
            Fade(a);
            changed = true;
            if (a == 1) {
                mIntroTime = 0;
                mIntroState = kIntroShown;
            }
            break;
        }
        case kIntroShown:
            // Nothing is redrawn during these 550 ticks (22000 / 40); only the time advances.
            mIntroTime += kTick;
            if (mIntroTime >= kIntroShowTime) {
                mIntroTime = 0;
                mIntroState = kAllFadingOut;
            }
            break;
        case kAllFadingOut: {
            mIntroTime += kTick;
            const double a = FadeOut(mIntroTime, kFinalFadeTime);
            Fade(a);
            changed = true;
            if (a == 0) {
                // The intro has no further phase, so the tick is given up before the script side
                // is told through the queued command.
                ReleaseAnimation();
                mIntroTime = 0;
                mIntroState = kFinished;
                QueueCommand(kFinishCommand);
            }
            break;
        }
        default:
            break;
    }
    if (changed) {
        if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    }
    return true;
}
