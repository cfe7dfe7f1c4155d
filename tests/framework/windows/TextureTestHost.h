// A recording window host with textures: named stand-in textures of given
// sizes (never drawn for real), a journal of texture requests and of the
// textures drawn, and a helper that makes window descriptions from script
// text.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_TEXTURETESTHOST_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_TEXTURETESTHOST_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/script/TScript.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/windows/WindowTestSupport.h"

class TextureTestHost : public RecordingHost {
public:
    // name can be loaded as an image of that size.
    void AddImage(const std::string& name, int width, int height) {
        images[name] = Image{std::make_shared<char>(0), TPoint(width, height)};
    }

    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override {
        requests.push_back("plain " + std::string(name.CStr()) + " " + std::to_string(flags));
        return Find(name.CStr());
    }
    std::shared_ptr<TTexture> GetTextureWithMask(str name, str mask, uint32_t flags) override {
        requests.push_back("masked " + std::string(name.CStr()) + " " + mask.CStr() + " " +
                           std::to_string(flags));
        return Find(name.CStr());
    }
    std::shared_ptr<TTexture> GetAnimatedTexture(str name) override {
        requests.push_back("animated " + std::string(name.CStr()));
        return Find(name.CStr());
    }
    TPoint GetTextureSize(const std::shared_ptr<TTexture>& texture) override {
        const Image* image = ImageOf(texture);
        return image ? image->size : TPoint(0, 0);
    }
    // "draw <name> <x>,<y> alpha <a>" in viewport coordinates.
    void DrawTexture(const std::shared_ptr<TTexture>& texture, float x, float y,
                     float alpha) override {
        char text[160];
        snprintf(text, sizeof(text), "draw %s %g,%g alpha %g", NameOf(texture).c_str(), x, y, alpha);
        draws.push_back(text);
        drawViewports.push_back(viewports.back());
        drawClips.push_back(clips.back());
    }

    // The name of a texture this host gave out ("" for others).
    std::string NameOf(const std::shared_ptr<TTexture>& texture) const {
        for (const auto& entry : images) {
            if (Stands(entry.second, texture)) return entry.first;
        }
        return "";
    }

    std::vector<std::string> requests;
    std::vector<std::string> draws;
    std::vector<TRect> drawViewports;
    std::vector<TRect> drawClips;

private:
    struct Image {
        std::shared_ptr<char> token;
        TPoint size;
    };

    // A stand-in: the window code only stores, compares and hands these
    // back to the host, which never dereferences them as textures.
    static bool Stands(const Image& image, const std::shared_ptr<TTexture>& texture) {
        return texture && reinterpret_cast<const char*>(texture.get()) == image.token.get();
    }
    std::shared_ptr<TTexture> Find(const std::string& name) {
        auto found = images.find(name);
        if (found == images.end()) return std::shared_ptr<TTexture>();
        return std::shared_ptr<TTexture>(found->second.token,
                                         reinterpret_cast<TTexture*>(found->second.token.get()));
    }
    const Image* ImageOf(const std::shared_ptr<TTexture>& texture) const {
        for (const auto& entry : images) {
            if (Stands(entry.second, texture)) return &entry.second;
        }
        return nullptr;
    }

    std::map<std::string, Image> images;
};

// Window descriptions made from script text.
class StyleMaker {
public:
    // A style over the table the expression gives; the caller deletes it.
    TWindowStyle* Make(const std::string& expression) {
        EXPECT_EQ(mScript.DoLuaString(("gStyleUnderTest = " + expression).c_str()), 0) << expression;
        lua_State* L = mScript.GetState();
        lua_pushstring(L, "gStyleUnderTest");
        lua_gettable(L, LUA_GLOBALSINDEX);
        return new TWindowStyle(L);
    }

private:
    TScript mScript;
};

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_TEXTURETESTHOST_H
