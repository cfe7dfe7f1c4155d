// TWindowHost: everything the window system needs from outside itself, in
// one place: the renderer calls of the window code, whether the display
// device is ready, and the framework services it reads (the window manager
// of the application, foreground, full screen, flip done, the "-pq=" host
// mode or embedding, the mouse mode, the application clock, quitting, the
// application task list, the string table, the clipboard, textures with and without a mask) and
// its trace lines.
//
// The base class answers as if no application existed: nothing is drawn, no
// manager is found, the time is the application clock (GetAppTime) and trace
// lines go to the trace log. The program installs the application layer's
// TAppWindowHost, which forwards to TRenderer, TPlatform and TFramework;
// tests derive from this class and install a recording host.
// Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWHOST_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWHOST_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"
#include "framework/core/str.h"

class TStringTable;
class TTaskList;
class TTexture;
class TWindowManager;

class TWindowHost {
public:
    virtual ~TWindowHost();

    // --- renderer -------------------------------------------------------------
    // Opens a frame on the screen; false when it cannot (nothing presented).
    virtual bool BeginDraw();
    virtual void EndDraw(bool present);
    virtual bool Begin2d();
    virtual void End2d();
    virtual void PushViewport(const TRect& rect);
    virtual void PopViewport();
    virtual TRect GetViewport();
    virtual void PushClipRect(const TRect& rect);
    virtual void PopClipRect();
    // The top of the clip stack; (0, 0, 0, 0) when there is none.
    virtual TRect GetClipRect();
    // rect relative to the viewport; colour (0, 0, 0, 0) without a texture
    // clears to black.
    virtual void FillRect(const TRect& rect, const TVec4& colour,
                          std::shared_ptr<TTexture> texture);
    // Draws the texture centred at (x, y) of the viewport, scale 1, not
    // turned, with the alpha (TTexture::DrawAt).
    virtual void DrawTexture(const std::shared_ptr<TTexture>& texture, float x, float y,
                             float alpha);
    // The texture's image size in pixels; (0, 0) for an empty pointer.
    virtual TPoint GetTextureSize(const std::shared_ptr<TTexture>& texture);
    // The display device exists and no restore is pending.
    virtual bool IsDeviceReady();

    // --- framework ------------------------------------------------------------
    // A framework object with its application object exists.
    virtual bool HasApplication();
    // The application's window manager; null when there is none.
    virtual TWindowManager* GetWindowManager();
    // The application clock in milliseconds (wraps; compare unsigned).
    virtual uint32_t GetTime();
    virtual bool IsForeground();
    virtual bool IsFullscreen();
    // The display's last page flip has finished.
    virtual bool IsFlipDone();
    // The "-pq=" host mode, or embedded in a parent window.
    virtual bool IsHostedOrEmbedded();
    // 0 absolute, 1 relative.
    virtual int32_t GetMouseMode();
    // The longest time (ms) between the two presses of a double click, and
    // the size of the rectangle the second press must lie in, centred on the
    // first (the system's settings; 500 ms and 4 x 4 by default).
    virtual uint32_t GetDoubleClickTime();
    virtual TPoint GetDoubleClickSize();
    // Asks the application to end with the code.
    virtual void PostQuit(int32_t code);
    // The application's task list; null when there is none.
    virtual TTaskList* GetAppTaskList();
    // The program's string table; null when there is none.
    virtual TStringTable* GetStringTable();
    // Puts the text on the clipboard; false when it cannot.
    virtual bool SetClipboardText(str text);
    // The clipboard's text; "" when it holds none.
    virtual str GetClipboardText();
    // The texture of an image file (TTexture::Get); empty when it cannot be
    // loaded.
    virtual std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags);
    // The texture of an image whose alpha comes from a separate mask image
    // (TTexture::GetWithMask); empty when it cannot be loaded.
    virtual std::shared_ptr<TTexture> GetTextureWithMask(str name, str mask, uint32_t flags);
    // The animated texture of an animation file (TAnimatedTexture::Get);
    // empty when it cannot be read.
    virtual std::shared_ptr<TTexture> GetAnimatedTexture(str name);
    // Opens the address in the web browser (or hands it to the host program
    // in the embedded modes); false when it cannot.
    virtual bool OpenUrl(str url);
    // One line of the trace log, as it stands.
    virtual void Trace(const char* text);
};

// The host in use: the one installed by SetWindowHost, else a base-class host.
TWindowHost* GetWindowHost();
// Installs host (not owned) and returns the previous one; null returns to the
// base-class host.
TWindowHost* SetWindowHost(TWindowHost* host);

// Formats and writes one trace line through the host in use.
void WindowTrace(const char* format, ...) VELM_PRINTF_FORMAT(1, 2);

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWHOST_H
