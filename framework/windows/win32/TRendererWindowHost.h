// TRendererWindowHost: a window host that draws through the renderer
// (TRenderer, only while it exists: the window system never creates it) and
// asks the display back-end whether the device is ready. The framework
// questions keep the base answers; the application layer's TAppWindowHost
// adds them. Tests on the real device derive from this class.
#ifndef VELM_FRAMEWORK_WINDOWS_WIN32_TRENDERERWINDOWHOST_H
#define VELM_FRAMEWORK_WINDOWS_WIN32_TRENDERERWINDOWHOST_H

#include "framework/windows/TWindowHost.h"

class TRendererWindowHost : public TWindowHost {
public:
    bool BeginDraw() override;
    void EndDraw(bool present) override;
    bool Begin2d() override;
    void End2d() override;
    void PushViewport(const TRect& rect) override;
    void PopViewport() override;
    TRect GetViewport() override;
    void PushClipRect(const TRect& rect) override;
    void PopClipRect() override;
    TRect GetClipRect() override;
    void FillRect(const TRect& rect, const TVec4& colour,
                  std::shared_ptr<TTexture> texture) override;
    void DrawTexture(const std::shared_ptr<TTexture>& texture, float x, float y,
                     float alpha) override;
    TPoint GetTextureSize(const std::shared_ptr<TTexture>& texture) override;
    bool IsDeviceReady() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_WIN32_TRENDERERWINDOWHOST_H
