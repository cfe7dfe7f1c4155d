#include "framework/windows/win32/TAppWindowHost.h"

#include "framework/core/CommandLine.h"
#include "framework/core/TFramework.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"

namespace {
TWin32App* App() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}
}  // namespace

bool TAppWindowHost::BeginDraw() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer && renderer->BeginDraw();
}

void TAppWindowHost::EndDraw(bool present) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->EndDraw(present);
}

bool TAppWindowHost::Begin2d() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer && renderer->Begin2d();
}

void TAppWindowHost::End2d() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->End2d();
}

void TAppWindowHost::PushViewport(const TRect& rect) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PushViewport(rect);
}

void TAppWindowHost::PopViewport() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PopViewport();
}

TRect TAppWindowHost::GetViewport() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer ? renderer->GetViewport() : TRect();
}

void TAppWindowHost::PushClipRect(const TRect& rect) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PushClipRect(rect);
}

void TAppWindowHost::PopClipRect() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PopClipRect();
}

TRect TAppWindowHost::GetClipRect() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer ? renderer->GetClipRect() : TRect();
}

void TAppWindowHost::FillRect(const TRect& rect, const TVec4& colour,
                              std::shared_ptr<TTexture> texture) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->FillRect(rect, colour, texture);
}

bool TAppWindowHost::IsDeviceReady() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsDeviceReady();
}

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

void TAppWindowHost::PostQuit(int32_t code) {
    if (TFramework* framework = TFramework::Instance()) framework->PostQuit(code);
}

TTaskList* TAppWindowHost::GetAppTaskList() {
    TFramework* framework = TFramework::Instance();
    return framework && App() ? framework->GetTaskList() : nullptr;
}

void InstallProgramWindowHost() {
    static TAppWindowHost host;
    SetWindowHost(&host);
}
