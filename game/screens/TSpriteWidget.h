// TSpriteWidget ("Sprite"): one animated sprite in the window tree, centred
// in a window of its own. The sprite's animation runs on the clock of the
// widget's modal window, so a dialog covering that window stops it; each
// change the animation makes to the picture marks the frame dirty. Main
// thread only.
#ifndef VELM_GAME_SCREENS_TSPRITEWIDGET_H
#define VELM_GAME_SCREENS_TSPRITEWIDGET_H

#include <memory>

#include "framework/graphics/TSprite.h"
#include "framework/windows/TWindow.h"

class TAnimatedSprite;

class TSpriteWidget : public TWindow {
    VELM_CLASS_DECL(TSpriteWidget)

public:
    // The creation function of "Sprite"; its address is the class id.
    static TWindow* Create();

    TSpriteWidget();
    ~TSpriteWidget() override;

    // Builds the sprite from "image", "center", "x", "y", "w", "h", "tint"
    // and "rotation", and starts its "DoAnim".
    void Init(TWindowStyle* style) override;
    // The sprite and its children in the widget's client coordinates.
    void Draw() override;

    std::shared_ptr<TAnimatedSprite> GetSprite() const { return mSprite; }

private:
    // Marks the window manager's frame dirty when the sprite changes.
    class TFrameWatcher : public TSpriteWatcher {
    public:
        void OnSpriteChanged() override;
    };

    std::shared_ptr<TAnimatedSprite> mSprite;
    TFrameWatcher mWatcher;
};

#endif  // VELM_GAME_SCREENS_TSPRITEWIDGET_H
