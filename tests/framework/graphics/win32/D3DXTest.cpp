// The DirectX 7 utility substitute: the orthographic matrix, texture creation
// (format, size and levels) over the test double, and texture creation and
// loading on the real device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3dx/d3dx.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

TEST(D3DXMathTest, OrthoOffCenterLH) {
    D3DXMATRIX m;
    ASSERT_EQ(&m, D3DXMatrixOrthoOffCenterLH(&m, 0, 480, 360, 0, 0.1f, 1000.0f));
    // 2/(r-l), 2/(t-b), 1/(zf-zn); (l+r)/(l-r), (t+b)/(b-t), zn/(zn-zf).
    const float expected[4][4] = {{2.0f / 480, 0, 0, 0},
                                  {0, -2.0f / 360, 0, 0},
                                  {0, 0, 1.0f / 999.9f, 0},
                                  {-1, 1, 0.1f / -999.9f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(expected[r][c], m(r, c)) << r << c;
    // The box's corners reach the corners of the unit box.
    EXPECT_FLOAT_EQ(1.0f, 480 * m(0, 0) + m(3, 0));
    EXPECT_FLOAT_EQ(-1.0f, 360 * m(1, 1) + m(3, 1));
    EXPECT_NEAR(1.0f, 1000 * m(2, 2) + m(3, 2), 1e-6);
}

TEST(D3DXFormatTest, NamesAndPixelFormatsRoundTrip) {
    const D3DX_SURFACEFORMAT formats[] = {D3DX_SF_R8G8B8,   D3DX_SF_A8R8G8B8, D3DX_SF_X8R8G8B8,
                                          D3DX_SF_R5G6B5,   D3DX_SF_X1R5G5B5, D3DX_SF_A1R5G5B5,
                                          D3DX_SF_A4R4G4B4, D3DX_SF_X4R4G4B4, D3DX_SF_R3G3B2};
    for (D3DX_SURFACEFORMAT f : formats) {
        DDPIXELFORMAT pf;
        ASSERT_TRUE(D3DXFormatToPixelFormat(f, &pf)) << f;
        EXPECT_EQ(f, D3DXPixelFormatToFormat(pf)) << f;
    }
    DDPIXELFORMAT pf;
    ASSERT_TRUE(D3DXFormatToPixelFormat(D3DX_SF_A4R4G4B4, &pf));
    EXPECT_EQ(16u, pf.dwRGBBitCount);
    EXPECT_EQ(0xF000u, pf.dwRGBAlphaBitMask);
    EXPECT_EQ(0x0F00u, pf.dwRBitMask);
    EXPECT_TRUE(pf.dwFlags & DDPF_ALPHAPIXELS);
    EXPECT_FALSE(D3DXFormatToPixelFormat(D3DX_SF_UNKNOWN, &pf));
}

class D3DXFakeTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        DDPIXELFORMAT x8, a4;
        D3DXFormatToPixelFormat(D3DX_SF_X8R8G8B8, &x8);
        D3DXFormatToPixelFormat(D3DX_SF_A4R4G4B4, &a4);
        world->textureFormats = {x8, a4};
        world->deviceCaps.dpcTriCaps.dwTextureCaps = 0;
        world->deviceCaps.dwMaxTextureWidth = 2048;
        world->deviceCaps.dwMaxTextureHeight = 2048;
        world->deviceCaps.dwMaxTextureAspectRatio = 0;
        world->calls.clear();
    }
    HRESULT Create(DWORD w, DWORD h, D3DX_SURFACEFORMAT* format, DWORD flags, DWORD* levels,
                   DWORD* outW, DWORD* outH) {
        IDirectDrawSurface7* surface = nullptr;
        *outW = w;
        *outH = h;
        const HRESULT hr = D3DXCreateTexture(Data()->mDevice, &flags, outW, outH, format, nullptr,
                                             &surface, levels);
        if (surface) surface->Release();
        return hr;
    }
};

TEST_F(D3DXFakeTest, SizesAsTheCapsDemand) {
    struct Case {
        const char* what;
        DWORD textureCaps, maxSize, w, h, expectedW, expectedH;
    } cases[] = {
        {"no demands", 0, 2048, 100, 20, 100, 20},
        {"powers of two", D3DPTEXTURECAPS_POW2, 2048, 100, 20, 128, 32},
        {"square powers of two", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 2048, 100, 20,
         128, 128},
        {"cut to the largest size", D3DPTEXTURECAPS_POW2, 256, 1000, 20, 256, 32},
        {"default size", 0, 2048, 0, D3DX_DEFAULT, 256, 256},
    };
    for (const Case& c : cases) {
        world->deviceCaps.dpcTriCaps.dwTextureCaps = c.textureCaps;
        world->deviceCaps.dwMaxTextureWidth = c.maxSize;
        world->deviceCaps.dwMaxTextureHeight = c.maxSize;
        D3DX_SURFACEFORMAT format = D3DX_SF_X8R8G8B8;
        DWORD w, h;
        ASSERT_EQ(S_OK, Create(c.w, c.h, &format, D3DX_TEXTURE_NOMIPMAP, nullptr, &w, &h))
            << c.what;
        EXPECT_EQ(c.expectedW, w) << c.what;
        EXPECT_EQ(c.expectedH, h) << c.what;
    }
}

TEST_F(D3DXFakeTest, ListedFormatIsKeptOtherwiseTheNearest) {
    struct Case {
        D3DX_SURFACEFORMAT asked, made;
    } cases[] = {
        {D3DX_SF_X8R8G8B8, D3DX_SF_X8R8G8B8},
        {D3DX_SF_A4R4G4B4, D3DX_SF_A4R4G4B4},
        {D3DX_SF_A8R8G8B8, D3DX_SF_A4R4G4B4},  // keeps an alpha channel
        {D3DX_SF_R5G6B5, D3DX_SF_X8R8G8B8},    // no alpha wanted
    };
    for (const Case& c : cases) {
        D3DX_SURFACEFORMAT format = c.asked;
        DWORD w, h;
        ASSERT_EQ(S_OK, Create(16, 16, &format, D3DX_TEXTURE_NOMIPMAP, nullptr, &w, &h));
        EXPECT_EQ(c.made, format) << c.asked;
    }
    world->textureFormats.clear();
    D3DX_SURFACEFORMAT format = D3DX_SF_X8R8G8B8;
    DWORD w, h;
    EXPECT_EQ(D3DXERR_NOMATCHINGFORMAT,
              Create(16, 16, &format, D3DX_TEXTURE_NOMIPMAP, nullptr, &w, &h));
}

TEST_F(D3DXFakeTest, MipLevelsAndMemory) {
    world->deviceCaps.dpcTriCaps.dwTextureFilterCaps = D3DPTFILTERCAPS_MIPFLINEAR;
    world->deviceCaps.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_POW2;
    D3DX_SURFACEFORMAT format = D3DX_SF_X8R8G8B8;
    DWORD levels = 0, w, h;
    ASSERT_EQ(S_OK, Create(100, 20, &format, 0, &levels, &w, &h));
    EXPECT_EQ(8u, levels);  // 128 x 32: 128, 64, ..., 1
    // Texture, mip map and complex; a mip count in the description.
    EXPECT_TRUE(world->Has("dd.CreateSurface texture caps=401008 flags=21007 128x32"));
    levels = 3;
    ASSERT_EQ(S_OK, Create(100, 20, &format, 0, &levels, &w, &h));
    EXPECT_EQ(3u, levels);
    levels = 0;
    ASSERT_EQ(S_OK, Create(100, 20, &format, D3DX_TEXTURE_NOMIPMAP, &levels, &w, &h));
    EXPECT_EQ(1u, levels);
    EXPECT_TRUE(world->Has("dd.CreateSurface texture caps=1000 flags=1007 128x32"));
    // A software device reads its textures from system memory.
    world->deviceCaps.dwDevCaps = 0;
    ASSERT_EQ(S_OK, Create(8, 8, &format, D3DX_TEXTURE_NOMIPMAP, nullptr, &w, &h));
    EXPECT_TRUE(world->Has("dd.CreateSurface texture caps=1800 flags=1007 8x8"));
    // Out of video memory is passed through.
    world->deviceCaps.dwDevCaps = D3DDEVCAPS_HWRASTERIZATION;
    world->Inject("dd.CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(DDERR_OUTOFVIDEOMEMORY,
              Create(8, 8, &format, D3DX_TEXTURE_NOMIPMAP, nullptr, &w, &h));
}

HRESULT CALLBACK CollectFormat(LPDDPIXELFORMAT pf, LPVOID context) {
    const D3DX_SURFACEFORMAT f = D3DXPixelFormatToFormat(*pf);
    if (f != D3DX_SF_UNKNOWN) static_cast<std::vector<D3DX_SURFACEFORMAT>*>(context)->push_back(f);
    return D3DENUMRET_OK;
}

// The real device under the test display.
class D3DXDeviceTest : public DisplayFixture {
protected:
    D3DXDeviceTest() { realDevice = true; }
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        ASSERT_TRUE(Platform()->IsDeviceReady());
        device = Data()->mDevice;
    }
    // The formats the device lists, by name.
    std::vector<D3DX_SURFACEFORMAT> Listed() {
        std::vector<D3DX_SURFACEFORMAT> out;
        device->EnumTextureFormats(CollectFormat, &out);
        return out;
    }
    IDirectDrawSurface7* Make(DWORD w, DWORD h, D3DX_SURFACEFORMAT format, DWORD flags) {
        IDirectDrawSurface7* surface = nullptr;
        D3DX_SURFACEFORMAT asked = format;
        EXPECT_EQ(S_OK,
                  D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &surface, nullptr));
        EXPECT_EQ(asked, format);
        return surface;
    }
    // The 32-bit words of a locked level (rows of width pixels).
    std::vector<DWORD> Read(IDirectDrawSurface7* s) {
        DDSURFACEDESC2 d;
        ZeroMemory(&d, sizeof(d));
        d.dwSize = sizeof(d);
        std::vector<DWORD> out;
        if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return out;
        const DWORD bytes = d.ddpfPixelFormat.dwRGBBitCount / 8;
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            const BYTE* row = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
            for (DWORD x = 0; x < d.dwWidth; ++x) {
                DWORD word = 0;
                for (DWORD b = 0; b < bytes; ++b) word |= DWORD(row[x * bytes + b]) << (8 * b);
                out.push_back(word);
            }
        }
        s->Unlock(nullptr);
        return out;
    }

    IDirect3DDevice7* device = nullptr;
};

TEST_F(D3DXDeviceTest, ListedFormatsAreMadeExactly) {
    const std::vector<D3DX_SURFACEFORMAT> listed = Listed();
    ASSERT_FALSE(listed.empty());
    bool argb = false;
    for (D3DX_SURFACEFORMAT f : listed) {
        IDirectDrawSurface7* s = Make(32, 32, f, D3DX_TEXTURE_NOMIPMAP);
        ASSERT_NE(nullptr, s) << f;
        DDPIXELFORMAT pf, want;
        pf.dwSize = sizeof(pf);
        s->GetPixelFormat(&pf);
        D3DXFormatToPixelFormat(f, &want);
        EXPECT_EQ(want.dwRGBBitCount, pf.dwRGBBitCount) << f;
        EXPECT_EQ(want.dwRBitMask, pf.dwRBitMask) << f;
        EXPECT_EQ(want.dwBBitMask, pf.dwBBitMask) << f;
        s->Release();
        if (f == D3DX_SF_A8R8G8B8) argb = true;
    }
    EXPECT_TRUE(argb);
}

TEST_F(D3DXDeviceTest, LoadsPixelsIntoARectangle) {
    IDirectDrawSurface7* s = Make(4, 4, D3DX_SF_A8R8G8B8, D3DX_TEXTURE_NOMIPMAP);
    ASSERT_NE(nullptr, s);
    const std::vector<DWORD> zero(16, 0);
    ASSERT_EQ(S_OK, D3DXLoadTextureFromMemory(device, s, 0, zero.data(), nullptr, D3DX_SF_A8R8G8B8,
                                              D3DX_DEFAULT, nullptr, D3DX_FT_POINT));
    const DWORD block[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    const RECT r = {1, 1, 3, 3};
    ASSERT_EQ(S_OK, D3DXLoadTextureFromMemory(device, s, 0, block, nullptr, D3DX_SF_A8R8G8B8,
                                              D3DX_DEFAULT, &r, D3DX_FT_POINT));
    const std::vector<DWORD> expected = {
        0, 0, 0, 0, 0, 0x11223344, 0x55667788, 0, 0, 0x99AABBCC, 0xDDEEFF00, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, Read(s));
    // Opaque source format: alpha becomes 0xFF.
    const DWORD rgb[1] = {0x00123456};
    const RECT one = {0, 0, 1, 1};
    ASSERT_EQ(S_OK, D3DXLoadTextureFromMemory(device, s, 0, rgb, nullptr, D3DX_SF_X8R8G8B8,
                                              D3DX_DEFAULT, &one, D3DX_FT_POINT));
    EXPECT_EQ(0xFF123456u, Read(s)[0]);
    s->Release();
}

TEST_F(D3DXDeviceTest, ConvertsToSixteenBitFormats) {
    const std::vector<D3DX_SURFACEFORMAT> listed = Listed();
    struct Case {
        D3DX_SURFACEFORMAT format;
        DWORD expected;  // of source 0x80FF8040 (a 0x80, r 0xFF, g 0x80, b 0x40)
    } cases[] = {
        {D3DX_SF_R5G6B5, 0xFC08},    // 11111 100000 01000
        {D3DX_SF_A4R4G4B4, 0x8F84},  // 1000 1111 1000 0100
        {D3DX_SF_A1R5G5B5, 0xFE08},  // 1 11111 10000 01000
    };
    int checked = 0;
    for (const Case& c : cases) {
        bool present = false;
        for (D3DX_SURFACEFORMAT f : listed) present = present || f == c.format;
        if (!present) continue;
        IDirectDrawSurface7* s = Make(1, 1, c.format, D3DX_TEXTURE_NOMIPMAP);
        ASSERT_NE(nullptr, s);
        const DWORD px = 0x80FF8040;
        ASSERT_EQ(S_OK, D3DXLoadTextureFromMemory(device, s, 0, &px, nullptr, D3DX_SF_A8R8G8B8,
                                                  D3DX_DEFAULT, nullptr, D3DX_FT_POINT));
        EXPECT_EQ(c.expected, Read(s).at(0) & 0xFFFF) << c.format;
        s->Release();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(D3DXDeviceTest, MipLevelsAreHalvedCopies) {
    DWORD flags = 0, w = 4, h = 4, levels = 0;
    D3DX_SURFACEFORMAT format = D3DX_SF_A8R8G8B8;
    IDirectDrawSurface7* s = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &s, &levels));
    if (levels < 2) {
        s->Release();
        GTEST_SKIP() << "device makes no mip levels";
    }
    EXPECT_EQ(3u, levels);
    // Blue channel 0, 64, 128, 192 in the top-left 2 x 2 block; average 96.
    std::vector<DWORD> pixels(16, 0xFF000000);
    pixels[0] |= 0x00;
    pixels[1] |= 0x40;
    pixels[4] |= 0x80;
    pixels[5] |= 0xC0;
    ASSERT_EQ(S_OK,
              D3DXLoadTextureFromMemory(device, s, D3DX_DEFAULT, pixels.data(), nullptr,
                                        D3DX_SF_A8R8G8B8, D3DX_DEFAULT, nullptr, D3DX_FT_LINEAR));
    DDSCAPS2 caps;
    ZeroMemory(&caps, sizeof(caps));
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* level1 = nullptr;
    ASSERT_EQ(DD_OK, s->GetAttachedSurface(&caps, &level1));
    const std::vector<DWORD> half = Read(level1);
    ASSERT_EQ(4u, half.size());
    EXPECT_EQ(0xFF000060u, half[0]);
    EXPECT_EQ(0xFF000000u, half[3]);
    level1->Release();
    s->Release();
}

}  // namespace
