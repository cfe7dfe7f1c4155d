// TImage: a window that shows one texture, sized from the texture times a
// scale. Declared here with what the window-script functions use; the
// image-window code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TIMAGE_H
#define VELM_FRAMEWORK_WINDOWS_TIMAGE_H

#include <memory>

#include "framework/windows/TWindow.h"

class TTexture;

class TImage : public TWindow {
    VELM_CLASS_DECL(TImage)

public:
    // The creation function of the window type "Bitmap" (a background
    // image); its address is the class id.
    static TWindow* Create();
    // The window as an image window, or null.
    static TImage* Cast(TWindow* window) { return KindCast<TImage>(window); }

    // background: the window belongs to the static background.
    explicit TImage(bool background);
    ~TImage() override;

    // Reads the window's description, its picture ("image") among it.
    void Init(TWindowStyle* style) override;

    // Shows the texture (empty: nothing, size kept) at the scale; a texture
    // sizes the window.
    void SetTexture(std::shared_ptr<TTexture> texture, float scale);
    // Empty when none.
    std::shared_ptr<TTexture> GetTexture() const;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TIMAGE_H
