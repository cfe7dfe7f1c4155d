// TMap ("Map"): the world-map screen. Its layout script builds what is seen;
// the window keeps the screen redrawn every 40 ms, opens the pause dialog
// on Escape and when the program loses the foreground during a journey leg,
// records the available and visited ports of its description and shows the
// shared colour mask in its "colormask" image. Main thread only.
#ifndef VELM_GAME_SCREENS_TMAP_H
#define VELM_GAME_SCREENS_TMAP_H

#include <cstdint>
#include <memory>

#include "framework/windows/TWindow.h"

class TMap : public TWindow {
    VELM_CLASS_DECL(TMap)

public:
    static constexpr uint32_t kTick = 40;
    // The game's "Activate" and "Deactivate" messages (posted by the main
    // loop).
    static constexpr int32_t kActivateMessage = 1000;
    static constexpr int32_t kDeactivateMessage = 1001;

    // The creation function of "Map"; its address is the class id.
    static TWindow* Create();

    // Makes the texture-refresh listener for this window.
    TMap();
    ~TMap() override;

    // "ports": the visited-port list; takes the keys of its modal root.
    void Init(TWindowStyle* style) override;
    // Colour mask, "dev/dev.lua" in developer mode, the 40 ms tick.
    void PostInit(TWindowStyle* style) override;
    bool OnMessage(TMessage* message) override;
    bool OnTaskAnimate() override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    // Escape opens the pause dialog; every key counts as handled.
    bool OnKeyDown(uint8_t key, uint32_t modifiers) override;

private:
    void ShowColorMask();

    std::shared_ptr<bool> mRefreshAlive;
};

// The pause key, Escape.
const int8_t kPauseKey = 27;
// Opens the pause dialog, the script text "OpenDialog('ui/pausedialog.lua')"
// run with window current (the map's and the port's one way); nothing
// without a window manager.
void OpenPauseDialog(TWindow* window);

#endif  // VELM_GAME_SCREENS_TMAP_H
