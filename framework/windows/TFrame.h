// TFrame (window type "Frame"): a decorative frame drawn around the
// window's rectangle from up to four images, optionally over a filled
// background:
//
//   corner    drawn at the four outer corners, not mirrored
//   top       tiled along the top and bottom edges (height T)
//   left      tiled along the left and right edges (width L)
//   ornament  centred over the window, resting on its top edge (height O;
//             O = T without one)
//
// The edges lie in bands outside the window: L wide left and right of it, T
// high above and below it (O above when the ornament is taller). They start
// at the window's edges and are cut where the window ends. Images come
// through GetTexture with the fallback kErrorTextureName.
//
// Description keys: "color" (fill r, g, b, a), "corner", "top", "left",
// "ornament" (image names), "alpha" (of the images), "empty" (no fill).
#ifndef VELM_FRAMEWORK_WINDOWS_TFRAME_H
#define VELM_FRAMEWORK_WINDOWS_TFRAME_H

#include <memory>

#include "framework/core/TVec.h"
#include "framework/windows/TAnimationWindow.h"

class TTexture;

class TFrame : public TAnimationWindow {
    VELM_CLASS_DECL(TFrame)

public:
    // The creation function of "Frame"; its address is the class id.
    static TWindow* Create();

    // No images, white fill, alpha 1.
    TFrame();
    ~TFrame() override;

    // TAnimationWindow::Init, then the keys above; an empty image name keeps
    // the image the frame has.
    void Init(TWindowStyle* style) override;
    // Fill, then edges, corners and ornament. The viewport and clip are
    // replaced (not pushed) by the enlarged drawing area, so the draw walk's
    // pops stay balanced; the walk restores both.
    void Draw() override;

    // Opacity of the whole frame (popups fade their frames through it); a
    // change marks the frame dirty.
    float GetAlpha() const { return mAlpha; }
    void SetAlpha(float alpha);

private:
    std::shared_ptr<TTexture> mCorner;
    std::shared_ptr<TTexture> mTop;
    std::shared_ptr<TTexture> mLeft;
    std::shared_ptr<TTexture> mOrnament;
    TVec4 mColour;
    float mAlpha;
    bool mEmpty;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TFRAME_H
