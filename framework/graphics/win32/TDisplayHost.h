// TDisplayHost: everything the display back-end, the device context and the
// display device need from outside the graphics layer, in one place: the
// application object's state, the framework's services, and the system calls
// that tests must replace (message boxes, process exit, sleep, clock, cursor
// position, desktop record, DirectDraw creation and enumeration).
//
// The base class answers as if no application existed (SetDisplay then does
// nothing) and makes the real system calls; the application layer's
// TAppDisplayHost answers from the running framework and is what the
// program installs. Tests derive from this class, override what they need
// and install their object with SetDisplayHost before the renderer is made.
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_TDISPLAYHOST_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_TDISPLAYHOST_H

#include <windows.h>
#include <ddraw.h>

#include <cstdarg>
#include <cstdint>

#include "framework/core/str.h"

class TTask;

class TDisplayHost {
public:
    virtual ~TDisplayHost();

    // --- the application object ---------------------------------------------
    // A framework object and an application object exist.
    virtual bool HasApplication();
    virtual HWND GetOwnWindow();
    // The host window the program is embedded in (null when none).
    virtual HWND GetHostWindow();
    virtual bool IsEmbedded();
    virtual bool IsTestMode();
    // Host client width / game width when embedded, else 1.
    virtual float GetWindowScale();
    virtual bool IsVisible();
    virtual bool IsActive();
    virtual bool IsActivationChanged();
    // A minimised window, or a full-screen program that was deactivated.
    virtual bool IsMinimised();
    // Reported by the event pump as a display change.
    virtual void SetDisplayChanged();
    // The "-pq=" host mode.
    virtual bool IsParentHostMode();
    virtual bool IsVantroMode();
    // The application lets the display show the cursor as a system cursor.
    virtual bool UseHardwareCursor();

    // --- framework services -------------------------------------------------
    // The application clock in milliseconds (wraps).
    virtual uint32_t GetTime();
    virtual void Sleep(uint32_t ms);
    // Leads to TPlatform::OutOfVideoMemory.
    virtual void ReportOutOfVideoMemory();
    // Installs the default cursor image with hot spot (2, 2).
    virtual void InstallDefaultCursor();
    // The asset registry exists and holds at least one entry.
    virtual bool HasAssets();
    virtual void ReleaseAllAssets();
    virtual void RestoreAllAssets();
    // Runs the framework's restore listeners once.
    virtual void RunRestoreListeners();
    virtual bool HasWindowManager();
    // A movie window is showing: no frames are presented.
    virtual bool IsDrawingSuspended();
    // The next idle event draws a whole frame.
    virtual void SetDirty();
    // The right and bottom edges of the window manager's screen window (the
    // play area); the base answers the back-end's display rectangle.
    virtual void GetScreenWindowEdges(int* right, int* bottom);
    // Hands task to the framework's restore listeners, which own it from
    // then on; false (the caller keeps it) when there is no framework.
    virtual bool AddRestoreListener(TTask* task);
    // One line of the trace log, as it stands.
    virtual void Trace(const char* text);

    // --- the system ---------------------------------------------------------
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
    // Ends the process with code. A replacement that returns makes the
    // caller return at once without doing anything more.
    virtual void EndProcess(int code);
    virtual void PostQuit(int code);
    virtual HWND GetForegroundWindow();
    // The screen's GDI colour count (NUMCOLORS: -1 above 8 bits per pixel),
    // width and height.
    virtual void ReadDesktopMode(int* colours, int* width, int* height);
    virtual BOOL GetCursorPos(POINT* point);
    // The system's version answers (IsWindowsVistaOrLater, IsWindowsXPOrLater).
    virtual bool IsVistaOrLater();
    virtual bool IsXPOrLater();
    // Milliseconds of real time (timeGetTime), for bounds that must run on
    // while the application clock stands still.
    virtual uint32_t GetRealTime();
    // DirectDrawCreateEx for IDirectDraw7 on device (null: the default).
    virtual HRESULT CreateDirectDraw(GUID* device, IDirectDraw7** out);
    // DirectDrawEnumerateExA.
    virtual HRESULT EnumerateDisplayDevices(LPDDENUMCALLBACKEXA callback, void* context,
                                            DWORD flags);
};

// The host in use: the one installed by SetDisplayHost, else a base-class
// host (no application).
TDisplayHost* GetDisplayHost();
// Installs host (not owned) and returns the previous one; null returns to the
// base-class host.
TDisplayHost* SetDisplayHost(TDisplayHost* host);

// Formats and writes one trace line through host.
void DisplayTrace(TDisplayHost* host, const char* format, ...) VELM_PRINTF_FORMAT(2, 3);

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_TDISPLAYHOST_H
