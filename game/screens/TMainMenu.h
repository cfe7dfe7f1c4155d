// TMainMenu ("MainMenu"): the main-menu screen. The menu's layout script
// builds its children; the window adds the timed intro that the script
// starts with DoIntro: the menu fades out over 1 s, the intro button shows
// and everything fades in over 1 s, stays 22 s, fades out over 2 s, and the
// window then queues the command MainMenuFinishIntro. Main thread only.
#ifndef VELM_GAME_SCREENS_TMAINMENU_H
#define VELM_GAME_SCREENS_TMAINMENU_H

#include <cstdint>
#include <memory>

#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowSpider.h"

class TTexture;

class TMainMenu : public TWindow {
    VELM_CLASS_DECL(TMainMenu)

public:
    // Sets the opacity of every text and image window it visits, at any
    // depth.
    class TFader : public TWindowSpider {
    public:
        explicit TFader(double alpha) : mAlpha(alpha) {}
        bool Visit(TWindow* window) override;

    private:
        double mAlpha;
    };

    enum TIntroState : int32_t {
        kIdle = 0,
        kMenuFadingOut = 1,
        kIntroFadingIn = 2,
        kIntroShown = 3,
        kAllFadingOut = 4,
        kFinished = 5
    };
    static constexpr uint32_t kTick = 40;
    static constexpr uint32_t kMenuFadeTime = 1000;
    static constexpr uint32_t kIntroFadeTime = 1000;
    static constexpr uint32_t kIntroShowTime = 22000;
    static constexpr uint32_t kFinalFadeTime = 2000;

    // The creation function of "MainMenu"; its address is the class id.
    static TWindow* Create();

    // Publishes DoIntro, bound to this window.
    TMainMenu();
    // Clears DoIntro and shows the system cursor.
    ~TMainMenu() override;

    // The 40 ms tick from now on.
    void PostInit(TWindowStyle* style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    // Starts the intro when idle.
    void DoIntro();

    int32_t GetIntroState() const { return mIntroState; }
    uint32_t GetIntroTime() const { return mIntroTime; }
    uint32_t GetClock() const { return mClock; }

private:
    void Fade(double alpha);

    uint32_t mClock;
    uint32_t mIntroTime;
    int32_t mIntroState;
    // Pictures the menu could draw over its children; nothing fills them.
    std::shared_ptr<TTexture> mImages[4];
    uint32_t mToken;
};

#endif  // VELM_GAME_SCREENS_TMAINMENU_H
