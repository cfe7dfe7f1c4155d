#include "framework/app/win32/hosts/TAppWindowHost.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/app/win32/hosts/TAppMovieHost.h"
#include "framework/core/CommandLine.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TTexture.h"

namespace {
// ShellExecute answers a value above this when it succeeded.
const TShellResult kShellExecuteErrorLimit = 32;

TWin32App* App() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}
}  // namespace

bool TAppWindowHost::HasApplication() { return App() != nullptr; }

TWindowManager* TAppWindowHost::GetWindowManager() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetWindowManager() : nullptr;
}

uint32_t TAppWindowHost::GetTime() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->GetTime() : TWindowHost::GetTime();
}

bool TAppWindowHost::IsForeground() {
    TFramework* framework = TFramework::Instance();
    return framework && App() && framework->IsForeground();
}

bool TAppWindowHost::IsFullscreen() {
    TFramework* framework = TFramework::Instance();
    return framework && App() && framework->IsFullscreen();
}

bool TAppWindowHost::IsFlipDone() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->IsFlipDone() : true;
}

bool TAppWindowHost::IsHostedOrEmbedded() {
    TWin32App* app = App();
    return IsParentHostMode() || (app && app->IsEmbedded());
}

int32_t TAppWindowHost::GetMouseMode() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetMouseMode() : 0;
}

uint32_t TAppWindowHost::GetDoubleClickTime() { return ::GetDoubleClickTime(); }

TPoint TAppWindowHost::GetDoubleClickSize() {
    return TPoint(GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK));
}

void TAppWindowHost::PostQuit(int32_t code) {
    if (TFramework* framework = TFramework::Instance()) framework->PostQuit(code);
}

TTaskList* TAppWindowHost::GetAppTaskList() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->GetTaskList() : nullptr;
}

TStringTable* TAppWindowHost::GetStringTable() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->GetStringTable() : nullptr;
}

bool TAppWindowHost::SetClipboardText(str text) {
    TFramework* framework = TFramework::Instance();
    return framework && App() && framework->SetClipboardText(text);
}

str TAppWindowHost::GetClipboardText() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->GetClipboardText() : str();
}

std::shared_ptr<TTexture> TAppWindowHost::GetTexture(str name, uint32_t flags) {
    return TTexture::Get(name, flags);
}

std::shared_ptr<TTexture> TAppWindowHost::GetTextureWithMask(str name, str mask, uint32_t flags) {
    return TTexture::GetWithMask(name, mask, flags);
}

std::shared_ptr<TTexture> TAppWindowHost::GetAnimatedTexture(str name) {
    return TAnimatedTexture::Get(name);
}

bool TAppWindowHost::OpenUrl(str url) {
    TFramework* framework = TFramework::Instance();
    return framework != nullptr && framework->OpenUrl(url.CStr()) > kShellExecuteErrorLimit;
}

void InstallProgramWindowHost() {
    static TAppWindowHost host;
    SetWindowHost(&host);
    static TAppMovieHost movieHost;
    SetMovieHost(&movieHost);
}
