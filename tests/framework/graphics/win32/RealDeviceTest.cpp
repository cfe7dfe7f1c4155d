// The display on the real DirectDraw 7 / Direct3D 7 of the test machine: a
// windowed 480 x 360 set-up read back from the device, a frame of fills and
// lit quads in every blend mode read back from the back buffer, an embedded
// set-up inside a host window, and a screenshot of the drawn frame saved
// under the build folder (artifacts/display-frame.bmp).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "framework/graphics/BuildQuad.h"
#include "framework/graphics/TVertexList.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

// The test's working folder is <build>/tests/<exe>.work.
const char kArtifactFolder[] = "../../artifacts";

// A copy of a surface's pixels as 0x00RRGGBB words (32-bit surfaces).
struct Picture {
    DWORD width = 0, height = 0;
    std::vector<DWORD> pixels;
    DWORD At(DWORD x, DWORD y) const { return pixels.at(y * width + x) & 0xFFFFFF; }
};

bool ReadSurface(IDirectDrawSurface7* surface, Picture* out) {
    DDSURFACEDESC2 d;
    ZeroMemory(&d, sizeof(d));
    d.dwSize = sizeof(d);
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
    const bool ok = d.ddpfPixelFormat.dwRGBBitCount == 32;
    if (ok) {
        out->width = d.dwWidth;
        out->height = d.dwHeight;
        out->pixels.resize(d.dwWidth * d.dwHeight);
        for (DWORD y = 0; y < d.dwHeight; ++y)
            memcpy(&out->pixels[y * d.dwWidth], static_cast<BYTE*>(d.lpSurface) + y * d.lPitch,
                   d.dwWidth * 4);
    }
    surface->Unlock(nullptr);
    return ok;
}

// The window's client area as the screen (the primary surface) shows it.
bool CaptureScreenSurface(IDirectDrawSurface7* primary, HWND window, Picture* out) {
    RECT r;
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    DDSURFACEDESC2 d;
    ZeroMemory(&d, sizeof(d));
    d.dwSize = sizeof(d);
    if (FAILED(primary->Lock(&r, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
    const bool ok = d.ddpfPixelFormat.dwRGBBitCount == 32;
    if (ok) {
        out->width = r.right - r.left;
        out->height = r.bottom - r.top;
        out->pixels.resize(out->width * out->height);
        for (DWORD y = 0; y < out->height; ++y)
            memcpy(&out->pixels[y * out->width], static_cast<BYTE*>(d.lpSurface) + y * d.lPitch,
                   out->width * 4);
    }
    primary->Unlock(&r);
    return ok;
}

// The window's client area as GDI shows it: from the window's own device
// context, or (screen) from the screen at the client area's place.
bool CaptureWindow(HWND window, bool screen, Picture* out) {
    RECT client;
    GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    POINT origin = {0, 0};
    if (screen) ClientToScreen(window, &origin);
    HWND source = screen ? nullptr : window;
    HDC windowDc = GetDC(source);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool ok = BitBlt(memory, 0, 0, w, h, windowDc, origin.x, origin.y, SRCCOPY) != 0;
    GdiFlush();
    if (ok) {
        out->width = w;
        out->height = h;
        out->pixels.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + w * h);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(source, windowDc);
    return ok;
}

// A 24-bit BMP file of the picture.
bool SaveBmp(const Picture& p, const std::filesystem::path& path) {
    const DWORD rowBytes = (p.width * 3 + 3) & ~3u;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    ZeroMemory(&file, sizeof(file));
    ZeroMemory(&info, sizeof(info));
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowBytes * p.height;
    info.biSize = sizeof(info);
    info.biWidth = p.width;
    info.biHeight = p.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    std::vector<char> row(rowBytes, 0);
    for (DWORD y = p.height; y-- > 0;) {
        for (DWORD x = 0; x < p.width; ++x) {
            const DWORD px = p.At(x, y);
            row[x * 3] = static_cast<char>(px & 0xFF);
            row[x * 3 + 1] = static_cast<char>((px >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((px >> 16) & 0xFF);
        }
        out.write(row.data(), rowBytes);
    }
    return static_cast<bool>(out);
}

class RealDeviceTest : public DisplayFixture {
protected:
    RealDeviceTest() { realDevice = true; }

    // A lit quad of one colour over (x, y, x + 40, y + 40) in blend mode m.
    void Quad(int mode, float x, float y, const TVec4& colour, float alpha) {
        TLitVertex v[4];
        TVec2 corners[4] = {TVec2(x, y), TVec2(x + 40, y), TVec2(x + 40, y + 40), TVec2(x, y + 40)};
        const TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
        BuildQuad(TVec2(0, 0), v, corners, uv, TMatrix3(), alpha, colour);
        Renderer()->SetBlendMode(mode);
        Renderer()->DrawVertices(D3DPT_TRIANGLEFAN, TVertexList::MakeLit(v, 4));
    }

    // Red upper half, white lower half; then, in one frame, the fill and the
    // quads of every blend mode.
    void DrawTestFrame(bool present) {
        Renderer()->FillRect(TRect(0, 0, 480, 180), TVec4(1, 0, 0, 1), nullptr);
        Renderer()->FillRect(TRect(0, 180, 480, 360), TVec4(1, 1, 1, 1), nullptr);
        ASSERT_TRUE(Renderer()->BeginDraw());
        ASSERT_TRUE(Renderer()->Begin2d());
        Renderer()->SetFilterMode(0);
        const TVec4 cyan(0, 1, 1, 1);
        Quad(0, 20, 20, cyan, 0.5f);
        Quad(1, 80, 20, cyan, 0.5f);
        Quad(1, 140, 20, cyan, 0.0f);
        Quad(2, 200, 20, cyan, 0.5f);
        const TVec4 olive(0.5f, 1, 0, 1);
        Quad(3, 20, 220, olive, 1.0f);
        Quad(4, 80, 220, olive, 1.0f);
        Renderer()->End2d();
        // A fill in the frame is opaque whatever its alpha.
        Renderer()->FillRect(TRect(300, 20, 340, 60), TVec4(0, 0, 1, 0.5f), nullptr);
        Renderer()->EndDraw(present);
    }
};

TEST_F(RealDeviceTest, WindowedSetUpLeavesTheInitialStatesOnTheDevice) {
    SetUpWindowed();
    ASSERT_TRUE(Platform()->IsDeviceReady());
    EXPECT_FALSE(Platform()->IsFullscreen());
    EXPECT_TRUE(Context()->IsHardwareDevice());
    EXPECT_TRUE(host.boxes.empty());
    IDirect3DDevice7* device = Data()->mDevice;
    struct State {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {
        {D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF},
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_COLORVERTEX, 1},
        {D3DRENDERSTATE_LIGHTING, 1},
        {D3DRENDERSTATE_NORMALIZENORMALS, 1},
        {D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
        {D3DRENDERSTATE_WRAP0, 0},
        {D3DRENDERSTATE_ALPHATESTENABLE, 1},
        {D3DRENDERSTATE_ALPHAREF, 1},
        {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
    };
    for (const State& s : states) {
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(DD_OK, device->GetRenderState(s.state, &value)) << s.state;
        EXPECT_EQ(s.value, value) << s.state;
    }
    struct Stage {
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    } stages[] = {
        {D3DTSS_MAGFILTER, D3DTFG_LINEAR}, {D3DTSS_MINFILTER, D3DTFN_LINEAR},
        {D3DTSS_MIPFILTER, D3DTFP_LINEAR}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_MODULATE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    };
    for (const Stage& s : stages) {
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(DD_OK, device->GetTextureStageState(0, s.state, &value)) << s.state;
        EXPECT_EQ(s.value, value) << s.state;
    }
    D3DMATERIAL7 material;
    ASSERT_EQ(DD_OK, device->GetMaterial(&material));
    EXPECT_EQ(0.5f, material.ambient.r);
    EXPECT_EQ(1.0f, material.power);
    D3DVIEWPORT7 vp;
    ASSERT_EQ(DD_OK, device->GetViewport(&vp));
    DDSURFACEDESC2 back;
    ZeroMemory(&back, sizeof(back));
    back.dwSize = sizeof(back);
    Context()->GetBackBuffer()->GetSurfaceDesc(&back);
    EXPECT_EQ(480u, back.dwWidth);
    EXPECT_EQ(360u, back.dwHeight);
    EXPECT_EQ(32u, Context()->GetDisplayModeDesc()->ddpfPixelFormat.dwRGBBitCount);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(480, client.right);
    EXPECT_EQ(360, client.bottom);
}

TEST_F(RealDeviceTest, FillsAndQuadsInEveryBlendModeReadBackExactly) {
    SetUpWindowed();
    Renderer()->PushClipRect(TRect(0, 0, 480, 360));
    DrawTestFrame(false);
    Picture p;
    ASSERT_TRUE(ReadSurface(Context()->GetBackBuffer(), &p));
    struct Expect {
        const char* what;
        DWORD x, y, colour;
    } expected[] = {
        {"background red", 5, 5, 0xFF0000},
        {"background white", 5, 355, 0xFFFFFF},
        // cyan at alpha 127/255 over red: 255 * 128/255, 255 * 127/255.
        {"0 alpha blending", 40, 40, 0x807F7F},
        {"1 opaque", 100, 40, 0x00FFFF},
        {"1 opaque ignores alpha 0", 160, 40, 0x00FFFF},
        {"2 additive", 220, 40, 0xFF7F7F},
        // (127, 255, 0) over white: white * (1 - source), white * source.
        {"3 subtractive", 40, 240, 0x8000FF},
        {"4 multiply", 100, 240, 0x7FFF00},
        {"fill in the frame", 320, 40, 0x0000FF},
        // Quad edges: the first and last pixel rows and columns are inside.
        {"quad left edge", 20, 40, 0x807F7F},
        {"quad right edge", 59, 40, 0x807F7F},
        {"past the quad", 60, 40, 0xFF0000},
        {"quad top edge", 40, 20, 0x807F7F},
        {"above the quad", 40, 19, 0xFF0000},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(e.colour, p.At(e.x, e.y)) << e.what << std::hex << " got " << p.At(e.x, e.y);
}

TEST_F(RealDeviceTest, EmbeddedSetUpInsideAHostWindow) {
    HWND parent = MakeTestWindow("host", 720, 540);
    ShowWindow(parent, SW_SHOW);
    host.embedded = true;
    host.hostWindow = parent;
    host.scale = 1.5f;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, false, false, false, true);
    ASSERT_TRUE(Platform()->IsDeviceReady());
    EXPECT_EQ(parent, GetParent(window));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
    DDSURFACEDESC2 back;
    ZeroMemory(&back, sizeof(back));
    back.dwSize = sizeof(back);
    Context()->GetBackBuffer()->GetSurfaceDesc(&back);
    EXPECT_EQ(720u, back.dwWidth);
    EXPECT_EQ(540u, back.dwHeight);

    // The play area's viewport covers the scaled back buffer.
    Renderer()->SetViewport(TRect(0, 0, 480, 360));
    D3DVIEWPORT7 vp;
    ASSERT_EQ(DD_OK, Data()->mDevice->GetViewport(&vp));
    EXPECT_EQ(0u, vp.dwX);
    EXPECT_EQ(720u, vp.dwWidth);
    EXPECT_EQ(540u, vp.dwHeight);

    // Fills are scaled onto the back buffer; quads through the viewport.
    Renderer()->PushClipRect(TRect(0, 0, 480, 360));
    Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
    Renderer()->FillRect(TRect(10, 10, 20, 20), TVec4(1, 0, 0, 1), nullptr);
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->FillRect(TRect(100, 100, 140, 140), TVec4(0, 1, 0, 1), nullptr);
    Renderer()->EndDraw(true);
    Picture p;
    ASSERT_TRUE(ReadSurface(Context()->GetBackBuffer(), &p));
    EXPECT_EQ(0xFF0000u, p.At(15, 15));
    EXPECT_EQ(0xFF0000u, p.At(29, 29));
    EXPECT_EQ(0x000000u, p.At(30, 30));
    EXPECT_EQ(0x000000u, p.At(14, 14));
    EXPECT_EQ(0x00FF00u, p.At(151, 151));
    EXPECT_EQ(0x00FF00u, p.At(208, 208));
    EXPECT_EQ(0x000000u, p.At(211, 211));
    TRenderer::Destroy();
    SetParent(window, nullptr);
    DestroyWindow(parent);
}

TEST_F(RealDeviceTest, ScreenshotOfADrawnFrame) {
    SetUpWindowed();
    Renderer()->PushClipRect(TRect(0, 0, 480, 360));
    DrawTestFrame(true);
    // Give the window a moment to show the presented frame.
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        Sleep(20);
    }
    Picture frame;
    ASSERT_TRUE(ReadSurface(Context()->GetBackBuffer(), &frame));
    // The presented frame as the window shows it: through GDI where the
    // system's window capture sees drawn frames, else from the screen's
    // primary surface at the window's place.
    auto showsFrame = [](const Picture& s) {
        return s.width == 480 && s.height == 360 && s.At(320, 40) == 0x0000FF &&
               s.At(100, 40) == 0x00FFFF && s.At(40, 40) == 0x807F7F;
    };
    Picture shot;
    bool windowShowsFrame = CaptureWindow(window, false, &shot) && showsFrame(shot);
    if (!windowShowsFrame)
        windowShowsFrame = CaptureWindow(window, true, &shot) && showsFrame(shot);
    if (!windowShowsFrame)
        windowShowsFrame =
            CaptureScreenSurface(Context()->GetPrimary(), window, &shot) && showsFrame(shot);
    EXPECT_TRUE(windowShowsFrame);
    std::filesystem::create_directories(kArtifactFolder);
    const std::filesystem::path path = std::filesystem::path(kArtifactFolder) / "display-frame.bmp";
    // Without a capture, the back buffer that was presented stands in.
    ASSERT_TRUE(SaveBmp(windowShowsFrame ? shot : frame, path));
    EXPECT_EQ(54u + 480u * 3u * 360u, std::filesystem::file_size(path));
}

}  // namespace
