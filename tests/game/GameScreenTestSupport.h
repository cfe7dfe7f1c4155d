// Test support of the game's screens: the game window fixture with fake
// textures that the game's texture getter finds by name, each journalling
// where it was drawn, and the shared generator seeded.
#ifndef VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H
#define VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/TRandom15.h"
#include "framework/graphics/TTexture.h"
#include "tests/game/GameWindowTestSupport.h"

// Every DrawAt of a fake texture: "<name> x,y alpha scale angle".
inline std::vector<std::string>& TextureDraws() {
    static std::vector<std::string> draws;
    return draws;
}

// A texture without a device that has a size and journals its draws.
class FakeGameTexture : public TTexture {
public:
    FakeGameTexture(std::string name, int32_t width, int32_t height)
        : mName(std::move(name)), mWidth(width), mHeight(height) {}
    void DrawAt(float x, float y, float alpha, float scale, float angle, uint32_t) override {
        char text[160];
        snprintf(text, sizeof(text), "%s %g,%g %g %g %g", mName.c_str(), x, y, alpha, scale, angle);
        TextureDraws().push_back(text);
    }
    int32_t GetWidth() const override { return mWidth; }
    int32_t GetHeight() const override { return mHeight; }
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
    int32_t mWidth;
    int32_t mHeight;
};

// The script fixture's host whose textures are the fakes added by name.
class GameTestHost : public ScriptTestHost {
public:
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t) override {
        auto found = textures.find(name.CStr());
        return found == textures.end() ? std::shared_ptr<TTexture>() : found->second;
    }
    std::map<std::string, std::shared_ptr<FakeGameTexture>> textures;
};

class GameScreenTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        gameHost.manager = manager;
        gameHost.appTasks = &appTasks;
        TextureDraws().clear();
        SeedRandom15(1);
        AddTexture("temp/error");
    }
    void TearDown() override {
        GameWindowTest::TearDown();
        gameHost.manager = nullptr;
    }

    // A fake texture that the game's texture getter finds under name.
    std::shared_ptr<FakeGameTexture> AddTexture(const std::string& name, int32_t width = 32,
                                                int32_t height = 32) {
        auto texture = std::make_shared<FakeGameTexture>(name, width, height);
        gameHost.textures[name] = texture;
        return texture;
    }

    // The fake texture a texture pointer is, or "" (none or another kind).
    static std::string TextureName(const std::shared_ptr<TTexture>& texture) {
        auto* fake = dynamic_cast<FakeGameTexture*>(texture.get());
        return fake ? fake->GetName() : std::string();
    }

    // The draws journalled since the last call.
    std::vector<std::string> TakeDraws() {
        std::vector<std::string> draws;
        draws.swap(TextureDraws());
        return draws;
    }

    // Installed over the fixture's host for the test's life.
    GameTestHost gameHost;
};

#endif  // VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H
