// TProgramTextHost: the text host of the running program (TTextDrawHost.h).
// It answers from its application object (font cache, vector drawer,
// embedded scale) and the renderer (viewport, line lists, draws into
// textures), marks its window manager dirty, and reads the legacy
// line-wrap setting and the trace log of the framework.
//
// The application object owns one and installs it from its construction
// until the end of its destructor (after the font cache is cleared).
#ifndef VELM_FRAMEWORK_APP_WIN32_TPROGRAMTEXTHOST_H
#define VELM_FRAMEWORK_APP_WIN32_TPROGRAMTEXTHOST_H

#include <memory>

#include "framework/graphics/TTextDrawHost.h"

class TWin32App;

class TProgramTextHost : public TTextDrawHost {
public:
    explicit TProgramTextHost(TWin32App* app) : mApp(app) {}

    TFontCache* GetFontCache() override;
    TQvMiniVecDraw* GetVectorDrawer() override;
    bool GetEmbeddedScale(float* scale) override;
    void GetViewport(TRect& rect) override;
    // The display, or a render texture of the largest size when bigger.
    bool GetScreenRect(TRect& rect) override;
    void SetNoTexture() override;
    void DrawLineList(const TVertexList& list) override;
    void SetDirty() override;
    bool BeginDrawToTexture(std::shared_ptr<TTexture> target, int rows) override;
    void EndDrawToTexture() override;

private:
    TWin32App* mApp;
};

#endif  // VELM_FRAMEWORK_APP_WIN32_TPROGRAMTEXTHOST_H
