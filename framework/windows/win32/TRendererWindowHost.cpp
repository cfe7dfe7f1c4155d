#include "framework/windows/win32/TRendererWindowHost.h"

#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"

bool TRendererWindowHost::BeginDraw() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer && renderer->BeginDraw();
}

void TRendererWindowHost::EndDraw(bool present) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->EndDraw(present);
}

bool TRendererWindowHost::Begin2d() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer && renderer->Begin2d();
}

void TRendererWindowHost::End2d() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->End2d();
}

void TRendererWindowHost::PushViewport(const TRect& rect) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PushViewport(rect);
}

void TRendererWindowHost::PopViewport() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PopViewport();
}

TRect TRendererWindowHost::GetViewport() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer ? renderer->GetViewport() : TRect();
}

void TRendererWindowHost::PushClipRect(const TRect& rect) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PushClipRect(rect);
}

void TRendererWindowHost::PopClipRect() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->PopClipRect();
}

TRect TRendererWindowHost::GetClipRect() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer ? renderer->GetClipRect() : TRect();
}

void TRendererWindowHost::FillRect(const TRect& rect, const TVec4& colour,
                              std::shared_ptr<TTexture> texture) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->FillRect(rect, colour, texture);
}

void TRendererWindowHost::DrawTexture(const std::shared_ptr<TTexture>& texture, float x, float y,
                                      float alpha) {
    if (texture) texture->DrawAt(x, y, alpha, 1.0f, 0.0f, 0);
}

TPoint TRendererWindowHost::GetTextureSize(const std::shared_ptr<TTexture>& texture) {
    return texture ? TPoint(texture->GetWidth(), texture->GetHeight()) : TPoint(0, 0);
}

bool TRendererWindowHost::IsDeviceReady() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsDeviceReady();
}
