// TFramework: the one framework object.
//
// Every part of the program reaches the application object, its managers and
// task lists, the clock, events and settings through it, without knowing
// about Windows. FrameworkMain builds it after the application object and
// deletes it at the end of the run; TFramework::Instance is valid from the
// start of the constructor until the middle of the destructor (after the
// renderer is gone, before the string table, asset manager and application
// object are deleted).
//
// This header needs no Windows header; the operations that reach Windows are
// defined in framework/core/win32.
#ifndef VELM_FRAMEWORK_CORE_TFRAMEWORK_H
#define VELM_FRAMEWORK_CORE_TFRAMEWORK_H

#include <cstdint>
#include <memory>

#include "framework/core/TTaskList.h"
#include "framework/core/str.h"

class TAssetManager;
class TSoundManager;
class TStringTable;
class TTask;
class TTexture;
class TWin32App;
class TWindowManager;
struct TEvent;
struct _GUID;

// Pointer-sized result of the shell when it opens an address (above 32 means
// success, as the shell reports it).
typedef intptr_t TShellResult;

class TFramework {
public:
    explicit TFramework(TWin32App* application);
    ~TFramework();
    TFramework(const TFramework&) = delete;
    TFramework& operator=(const TFramework&) = delete;

    // The program-wide framework pointer; null outside the framework's life.
    static TFramework* Instance();

    TWin32App* GetApplication() const { return mApplication; }

    str GetGameName();
    str GetVersion();
    void SetFolders(str user, str common, str desktop);
    void SetWindowTitle(const char* text);
    void CreateMainWindow();
    bool IsForeground();
    bool SetFullscreen(bool on);
    bool IsFullscreen();
    void GetEvent(TEvent& event);
    // The application clock in milliseconds (wraps; compare unsigned).
    uint32_t GetTime();
    void Sleep(uint32_t ms);
    TShellResult OpenUrl(const char* url);
    TStringTable* GetStringTable();
    bool StartSoundManager();
    TSoundManager* GetSoundManager();
    void PostQuit(int32_t code);
    void ReportOutOfVideoMemory();
    TWindowManager* GetWindowManager();
    void AddTask(TTask* task);
    bool RemoveTask(TTask* task);
    bool SetClipboardText(str text);
    str GetClipboardText();
    void ShowSystemCursor(bool show);
    bool IsFlipDone();
    void NewGuid(_GUID* out);
    uint32_t Random();
    TTaskList* GetTaskList();
    TAssetManager* GetAssetManager();
    // The list takes the task; the display runs the list once (mode 0) after
    // each restore of a lost device.
    void AddRestoreListener(TTask* task);
    TTaskList* GetRestoreListeners() { return &mRestoreListeners; }
    // Always 0: absolute mouse coordinates.
    int32_t GetMouseMode();
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen);
    void SetCursor(std::shared_ptr<TTexture> image, int32_t hotX, int32_t hotY, bool direct);

    // GetSetting(key, "") read as a decimal integer is not 0.
    static bool GetSettingFlag(str key);

private:
    // The program-wide pointer, set by the constructor and cleared by the
    // destructor.
    static void SetInstance(TFramework* framework);

    TWin32App* mApplication;
    TTaskList mRestoreListeners;
};

#endif  // VELM_FRAMEWORK_CORE_TFRAMEWORK_H
