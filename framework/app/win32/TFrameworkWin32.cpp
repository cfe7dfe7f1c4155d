// TFramework: construction, destruction and the operations that reach the
// Windows application object.
#include <windows.h>

#include "framework/core/TFramework.h"

#include <cstdlib>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/core/ComputerId.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/Settings.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/TRandom15.h"
#include "framework/core/files/TStringTable.h"
#include "framework/core/files/TXmlNode.h"
#include "framework/core/TraceLog.h"
#include "framework/core/win32/Guid.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TRenderer.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "web/THostBridgeSystem.h"

namespace {
const char kSettingsFile[] = "::assets/settings.xml";
const char kSettingsElement[] = "settings";
const char kStringTableFile[] = "strings.xml";
const int kRandomSeedWords = 4;

// SetSetting's hook while the framework exists.
void ForwardSettingChange(const str& key, const str& value) {
    // The hook is a plain function with no object behind it, so it looks the framework up on every
    // call and drops the change when there is no framework or no application.
    TFramework* framework = TFramework::Instance();
    if (framework && framework->GetApplication()) {
        framework->GetApplication()->OnSettingChanged(key, value);
    }
}

// The framework's own settings from "settings.xml": every child element of
// its "settings" element, in document order.
void LoadSettingsFile() {
    TXmlNode root;
    root.LoadFromFile(kSettingsFile);
    TXmlNode* settings = root.FindChild(kSettingsElement);
    // A file without the element leaves the settings as they are.
    if (settings == nullptr) return;
    for (TXmlNode* child : settings->GetChildren()) {
        // Elements are applied one after another, so when two share a name the later one is set
        // last.
        if (child) SetSetting(child->GetName(), child->GetText());
    }
}
// How the audio classes and the host bridge reach the framework's sound
// manager (null outside the framework's life or before it is started).
TSoundManager* FrameworkSoundManager() {
    TFramework* framework = TFramework::Instance();
    // The application is checked first because TFramework::GetSoundManager goes through
    // mApplication without a check of its own. The result stays null until StartSoundManager has
    // made a manager.
    return framework && framework->GetApplication() ? framework->GetSoundManager() : nullptr;
}

void FrameworkOutOfVideoMemory() {
    if (TFramework* framework = TFramework::Instance()) framework->ReportOutOfVideoMemory();
}

// The window handle travels as an untyped pointer and is null while there is no framework or no
// application.
void* FrameworkMainWindow() {
    TFramework* framework = TFramework::Instance();
    return framework && framework->GetApplication() ? framework->GetApplication()->GetWindow() : nullptr;
}

// Returns false and leaves *volume untouched while there is no sound manager, so the caller must
// look at the result before it uses the value.
bool ReadMasterVolume(float* volume) {
    TSoundManager* manager = FrameworkSoundManager();
    if (manager == nullptr) return false;
    *volume = manager->GetVolume(-1);  // no channel -1: the master alone
    return true;
}

// A volume that arrives before there is a sound manager is dropped, not kept for later.
void WriteMasterVolume(float volume) {
    if (TSoundManager* manager = FrameworkSoundManager()) manager->SetMasterVolume(volume);
}
}  // namespace

// The initialiser sets mApplication before SetInstance publishes this object, so code that looks
// up the framework during the steps below also finds the application. The hook goes in before the
// first SetSetting, which lets values from the settings file reach OnSettingChanged.
TFramework::TFramework(TWin32App* application) : mApplication(application) {
    SetInstance(this);
    SetSettingChangedHook(&ForwardSettingChange);

    // The application's generator is seeded from the process-wide 15-bit
    // generator, which CreateApp seeded from the clock.
    uint32_t key[kRandomSeedWords];
    for (int i = 0; i < kRandomSeedWords; ++i) {
        // Three separate statements fix the order of the draws; calls inside one expression could
        // be evaluated in any order and give another key from the same seed.
        uint32_t r1 = static_cast<uint32_t>(Random15());
        uint32_t r2 = static_cast<uint32_t>(Random15());
        uint32_t r3 = static_cast<uint32_t>(Random15());
        // Multiplying by 8 widens the product of two 15-bit draws to the full word, wrapping
        // modulo 2^32, and leaves its low three bits zero; the third draw, shifted down to 12
        // bits, fills them. With draws 2, 3 and 17 the word is 16 * 3 + 2 = 50.
        key[i] = (r1 * 8u) * r2 + (r3 >> 3);
    }
    mApplication->GetRandom()->SeedByArray(key, kRandomSeedWords);

    mApplication->GetWindowManager()->SetScript(new TWindowScript(nullptr));
    // The computer id is stored before the settings file is read, the game name and version after
    // it. An element with one of those keys therefore comes later than the id but earlier than the
    // name and version.
    SetSetting(SettingKeys::kComputerId, MakeComputerId());
    LoadSettingsFile();
    SetFolders(mApplication->GetUserFolder(), mApplication->GetCommonFolder(),
               mApplication->GetDesktopFolder());
    // Read after the settings file, so the file can turn this flag on.
    if (GetSettingFlag(SettingKeys::kFirstPeek)) SetFirstPeekFlag(true);
    InitFileSystem();
    TStringTable* strings = mApplication->GetStringTable();
    // The window manager is told to use the table only if the main file loaded; the extra files
    // are read either way.
    if (strings->Load(kStringTableFile)) mApplication->GetWindowManager()->SetUseStringTable(true);
    strings->LoadExtraFiles();
    mApplication->PublishBuildTag();
    TraceLog("%s, version %s.", mApplication->GetGameName().CStr(),
             mApplication->GetVersionText().CStr());
    SetSetting(SettingKeys::kGameName, mApplication->GetGameName());
    SetSetting(SettingKeys::kVersion, mApplication->GetVersionText());
}

// ShutDown comes first because it releases the windows, cursor textures and vector drawer while
// the renderer still exists. The application object itself has to outlive the renderer call, since
// its destructor still has the string table, asset registry and window to end.
TFramework::~TFramework() {
    mApplication->ShutDown();
    TRenderer::Destroy();

    // The hook and the instance are withdrawn before the application is deleted, so the lookup
    // helpers above return null during its destructor instead of reaching a half-destroyed object.
    SetSettingChangedHook(nullptr);
    SetInstance(nullptr);
    // The application object's destructor ends the rest: string table, asset
    // registry, window, font cache.
    delete mApplication;
    mApplication = nullptr;
    ClearSettings();
    ClearFileNameMap();
}

str TFramework::GetGameName() { return mApplication->GetGameName(); }

str TFramework::GetVersion() { return mApplication->GetVersionText(); }

void TFramework::SetFolders(str user, str common, str desktop) {
    SetFileFolders(user, common, desktop);
}

void TFramework::SetWindowTitle(const char* text) { mApplication->SetWindowTitle(text); }

void TFramework::CreateMainWindow() { mApplication->CreateMainWindow(); }

bool TFramework::IsForeground() { return mApplication->IsForeground(); }

bool TFramework::SetFullscreen(bool on) { return mApplication->SetFullscreen(on); }

bool TFramework::IsFullscreen() { return mApplication->IsFullscreen(); }

void TFramework::GetEvent(TEvent& event) { mApplication->GetEvent(event); }

void TFramework::Sleep(uint32_t ms) { mApplication->Sleep(ms); }

TShellResult TFramework::OpenUrl(const char* url) { return mApplication->OpenUrl(url); }

TStringTable* TFramework::GetStringTable() { return mApplication->GetStringTable(); }

// The manager and its hooks are set up on the first call only, but Init runs on every call and its
// result is what the caller gets. A later call after a failed Init thus tries again with the same
// manager.
bool TFramework::StartSoundManager() {
    if (mApplication->GetSoundManager() == nullptr) {
        mApplication->MakeSoundManager();
        TSoundServices services;
        services.soundManager = &FrameworkSoundManager;
        services.reportOutOfVideoMemory = &FrameworkOutOfVideoMemory;
        services.mainWindow = &FrameworkMainWindow;
        // The services are installed before Init below, so audio code can already ask for the main
        // window while it starts.
        SetSoundServices(services);
        // The host page's mute and volume commands go to the master volume.
        SetHostVolumeAccess(&ReadMasterVolume, &WriteMasterVolume);
    }
    return mApplication->GetSoundManager()->Init();
}

TSoundManager* TFramework::GetSoundManager() { return mApplication->GetSoundManager(); }

// PostQuitMessage puts the quit request in the calling thread's queue, so this has to be called on
// the thread that pumps the messages.
void TFramework::PostQuit(int32_t code) { PostQuitMessage(code); }

void TFramework::ReportOutOfVideoMemory() { mApplication->ReportOutOfVideoMemory(); }

// Accepts a null application, unlike the plain forwarders around it.
TWindowManager* TFramework::GetWindowManager() {
    return mApplication ? mApplication->GetWindowManager() : nullptr;
}

void TFramework::AddTask(TTask* task) { mApplication->GetTaskList()->Add(task); }

bool TFramework::RemoveTask(TTask* task) { return mApplication->GetTaskList()->Remove(task); }

bool TFramework::SetClipboardText(str text) { return mApplication->SetClipboardText(text); }

str TFramework::GetClipboardText() { return mApplication->GetClipboardText(); }

void TFramework::ShowSystemCursor(bool show) { mApplication->ShowSystemCursor(show); }

bool TFramework::IsFlipDone() { return mApplication->IsFlipDone(); }

// The leading :: selects the free function; without it the method would call itself without end.
void TFramework::NewGuid(_GUID* out) { ::NewGuid(out); }

uint32_t TFramework::Random() { return mApplication->GetRandom()->Next(); }

TTaskList* TFramework::GetTaskList() { return mApplication->GetTaskList(); }

TAssetManager* TFramework::GetAssetManager() { return mApplication->GetAssetManager(); }

void TFramework::SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) {
    TWindowManager* manager = mApplication->GetWindowManager();
    // The screen is made once, on the first call, and before the application's SetDisplayMode,
    // which clears the screen's rectangle when it creates the vector drawer. A later call leaves
    // the size of an existing screen alone here.
    if (manager && manager->GetScreen() == nullptr) {
        TScreen* screen = new TScreen();
        manager->SetScreen(screen);
        screen->SetSize(static_cast<int>(width), static_cast<int>(height));
    }
    mApplication->SetDisplayMode(width, height, fullscreen);
    TRenderer* renderer = TRenderer::Instance();
    // Swaps the top clip rectangle for one that covers the new display, so the depth of the clip
    // stack stays the same. A call with 800 and 600 pushes the rectangle 0, 0, 800, 600.
    renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)));
}

void TFramework::SetCursor(std::shared_ptr<TTexture> image, int32_t hotX, int32_t hotY,
                           bool direct) {
    mApplication->SetCursor(image, hotX, hotY, direct);
}
