// Fixtures of the text tests: the test font made by tools/make_mvc4.py (glyph
// units of round size: ascent 8 from "W", descent 2, see the tool), memory
// files that outlive a test's loads, and a text host that records what the
// drawer hands to the renderer.
#ifndef VELM_TESTS_FRAMEWORK_GRAPHICS_TEXTTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_GRAPHICS_TEXTTESTSUPPORT_H

#include <cstdint>
#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureData.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"

namespace textfix {

typedef std::vector<uint8_t> Bytes;

inline Bytes TestFontBytes() {
    static const uint8_t kData[] = {
#include "tests/framework/graphics/TestFontData.inc"
    };
    return Bytes(kData, kData + sizeof(kData));
}

// Memory files registered for the life of the object.
class MemoryFiles {
public:
    ~MemoryFiles() {
        for (const std::string& name : mNames) RegisterMemoryFile(str(name.c_str()), nullptr, 0);
    }
    void Add(const std::string& name, const Bytes& data) {
        mData.push_back(data);
        mNames.push_back(name);
        RegisterMemoryFile(str(name.c_str()), mData.back().data(),
                           static_cast<int32_t>(mData.back().size()));
    }

private:
    std::list<Bytes> mData;
    std::vector<std::string> mNames;
};

// One segment as the drawer handed it over: screen position of both ends
// and the diffuse colour.
struct Segment {
    float x1, y1, x2, y2;
    uint32_t colour;
};

// A host with its own font cache and a settable viewport, scale and legacy
// flag; records line lists and trace lines. Installed while it lives.
class TestTextHost : public TTextDrawHost {
public:
    TestTextHost() { mPrevious = SetTextDrawHost(this); }
    ~TestTextHost() override { SetTextDrawHost(mPrevious); }

    TFontCache* GetFontCache() override { return noCache ? nullptr : &cache; }
    TQvMiniVecDraw* GetVectorDrawer() override { return drawer; }
    bool GetEmbeddedScale(float* scale) override {
        *scale = embeddedScale;
        return embedded;
    }
    void GetViewport(TRect& rect) override { rect = viewport; }
    bool GetScreenRect(TRect& rect) override {
        rect = screen;
        return !screen.IsEmpty();
    }
    bool IsLegacyLineWrap() override { return legacyLineWrap; }
    void Trace(const char* text) override { traces.push_back(text); }
    void SetNoTexture() override { ++noTextureCalls; }
    void DrawLineList(const TVertexList& list) override {
        const TTransformedVertex* v = static_cast<const TTransformedVertex*>(list.GetVertices());
        ++drawCalls;
        for (uint32_t i = 0; i + 1 < list.GetCount(); i += 2) {
            segments.push_back({v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i].diffuse});
        }
    }
    void SetDirty() override { ++dirtyCalls; }

    TFontCache cache;
    bool noCache = false;
    TQvMiniVecDraw* drawer = nullptr;
    bool embedded = false;
    float embeddedScale = 1.0f;
    TRect viewport;
    TRect screen;  // empty: unknown
    bool legacyLineWrap = false;
    std::vector<std::string> traces;
    std::vector<Segment> segments;
    int drawCalls = 0;
    int noTextureCalls = 0;
    int dirtyCalls = 0;

private:
    TTextDrawHost* mPrevious;
};

// Texture data over a plain pixel array (no device), so that software
// drawing into a texture can be tested natively.
class MemoryTextureData : public TTextureData {
public:
    void ReleaseSurface() override {}
    void Restore() override {}
    bool SetPixels(uint32_t, uint32_t, const void*) override { return false; }
    bool CreateSurface(uint32_t width, uint32_t height) override {
        mWidth = mSurfaceWidth = width;
        mHeight = mSurfaceHeight = height;
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    void Blit(int, int, const TRect*, std::shared_ptr<TTexture>) override {}
    void Clear() override { std::fill(pixels.begin(), pixels.end(), 0u); }
    bool Lock(void** out, int* pitch) override {
        if (failLock || pixels.empty()) return false;
        ++locks;
        *out = pixels.data();
        *pitch = static_cast<int>(mWidth);
        return true;
    }
    void Unlock() override { ++unlocks; }
    bool RequiresSquareTextures() const override { return false; }

    std::vector<uint32_t> pixels;
    bool failLock = false;
    int locks = 0;
    int unlocks = 0;
};

// Installs a texture link whose textures hold MemoryTextureData.
class MemoryTextures {
public:
    MemoryTextures() {
        mPrevious = GetTextureLink();
        mLink = TTextureLink{nullptr, nullptr, nullptr, nullptr, &Make, nullptr};
        SetTextureLink(&mLink);
    }
    ~MemoryTextures() { SetTextureLink(mPrevious); }

    // A width x height texture filled with fill.
    static std::shared_ptr<TTexture> Make(int width, int height, uint32_t fill) {
        std::shared_ptr<TTexture> t = TTexture::Create(width, height, true);
        std::vector<uint32_t>& p = Data(t).pixels;
        std::fill(p.begin(), p.end(), fill);
        return t;
    }
    static MemoryTextureData& Data(const std::shared_ptr<TTexture>& t) {
        return *static_cast<MemoryTextureData*>(t->GetData());
    }

private:
    static TTextureData* Make() { return new MemoryTextureData(); }

    TTextureLink mLink;
    const TTextureLink* mPrevious;
};

}  // namespace textfix

#endif  // VELM_TESTS_FRAMEWORK_GRAPHICS_TEXTTESTSUPPORT_H
