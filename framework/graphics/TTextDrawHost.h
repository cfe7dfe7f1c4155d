// TTextDrawHost: what the text layout, the fonts and the vector drawer need
// from outside the portable graphics code: the application's font cache and
// vector drawer, its embedded scale, the renderer's viewport, line lists and
// draws into textures, the window manager's redraw flag, the legacy
// line-wrap setting and the trace log.
//
// The base class answers as if no application existed (no font cache, no
// drawer, scale 1, an empty viewport, nothing drawn) and reads the setting
// and the log of the framework core. The application object installs the
// program's host while it exists; tests install their own.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTDRAWHOST_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTDRAWHOST_H

#include <memory>

#include "framework/core/TRect.h"

class TFontCache;
class TQvMiniVecDraw;
class TTexture;
class TVertexList;

class TTextDrawHost {
public:
    virtual ~TTextDrawHost();

    // The application's font cache and vector drawer (null when none).
    virtual TFontCache* GetFontCache();
    virtual TQvMiniVecDraw* GetVectorDrawer();
    // True when the game runs embedded in a scaled window; *scale is that
    // window's scale (1 otherwise).
    virtual bool GetEmbeddedScale(float* scale);
    // The renderer's current viewport.
    virtual void GetViewport(TRect& rect);
    // The pixels of the screen that drawing can reach; false when unknown
    // (then shapes drawn on the screen are rasterised whole).
    virtual bool GetScreenRect(TRect& rect);
    // The setting "legacylinewrap" has been set.
    virtual bool IsLegacyLineWrap();
    // One line of the trace log, as it stands.
    virtual void Trace(const char* text);

    // --- drawing ---------------------------------------------------------
    // Untextured drawing from now on (the renderer's current texture: none).
    virtual void SetNoTexture();
    // Draws a line list (format 3 vertices) inside the open 2D section.
    virtual void DrawLineList(const TVertexList& list);
    // The window manager redraws the next frame.
    virtual void SetDirty();
    // Opens drawing into target (a render texture): its first rows
    // (0, 0, width, rows) are filled with opaque black and a 2D section is
    // opened. False when the draw cannot be opened.
    virtual bool BeginDrawToTexture(std::shared_ptr<TTexture> target, int rows);
    // Closes the 2D section and the draw into the texture.
    virtual void EndDrawToTexture();
};

// The host in use: the one installed last, else a base-class host.
TTextDrawHost* GetTextDrawHost();
// Installs host (not owned) and returns the previous one; null returns to
// the base-class host.
TTextDrawHost* SetTextDrawHost(TTextDrawHost* host);

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTDRAWHOST_H
