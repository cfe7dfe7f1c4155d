// TImage: a window that shows one texture, sized from the texture times a
// scale. It can mirror the picture, turn it by a quarter turn (the window's
// width and height swapped) and fade it; it counts as opaque (kWindowOpaque)
// unless its description asks for alpha or its alpha is below 1.
//
// Layout scripts create it by the type name "Bitmap"; buttons make their
// state pictures with it. Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TIMAGE_H
#define VELM_FRAMEWORK_WINDOWS_TIMAGE_H

#include <cstdint>
#include <memory>

#include "framework/windows/TWindow.h"

class TTexture;

class TImage : public TWindow {
    VELM_CLASS_DECL(TImage)

public:
    // Flip flags, handed to the texture's drawing as they stand.
    enum : uint32_t { kFlipHorizontal = 1, kFlipVertical = 2 };

    // The creation function of the window type "Bitmap" (a background
    // image); its address is the class id.
    static TWindow* Create();
    // The window as an image window, or null.
    static TImage* Cast(TWindow* window) { return KindCast<TImage>(window); }

    // background: the window belongs to the static background. The window
    // starts opaque.
    explicit TImage(bool background);
    ~TImage() override;

    // Reads "image", "mask", "scale", "alpha", "mipmap", "hflip", "vflip"
    // and "rotate", loads the texture (which sizes the window), then names
    // and places the window; "w" and "h" apply only without a texture.
    void Init(TWindowStyle* style) override;
    // The texture at the scale, mirrored and turned as set, inside a 2D
    // section; nothing without a texture.
    void Draw() override;

    // Shows the texture at the scale. A texture sizes the window to the
    // texture times the scale, rounded half up (swapped when rotated); an
    // empty texture keeps the size and draws nothing.
    void SetTexture(std::shared_ptr<TTexture> texture, float scale);
    // Empty when none.
    std::shared_ptr<TTexture> GetTexture() const { return mTexture; }
    // Opacity of the picture; exactly 1.0 makes the window opaque again,
    // anything else clears kWindowOpaque.
    void SetAlpha(float alpha);
    // kFlipHorizontal, kFlipVertical.
    void SetFlip(uint32_t flip);
    // A quarter turn; the current value changes nothing.
    void SetRotated(bool rotated);

    float GetScale() const { return mScale; }
    float GetAlpha() const { return mAlpha; }
    uint32_t GetFlip() const { return mFlip; }
    bool IsRotated() const { return mRotated; }

private:
    // The window's size from the texture, the scale and the rotation.
    void SizeToTexture();

    std::shared_ptr<TTexture> mTexture;
    float mScale;
    float mAlpha;
    uint32_t mFlip;
    bool mRotated;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TIMAGE_H
