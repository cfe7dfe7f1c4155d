// Test support of the game's screens: the game window fixture with fake
// textures that the game's texture getter finds by name, each journalling
// where it was drawn, and the shared generator seeded.
#ifndef VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H
#define VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/TRandom15.h"
#include "framework/core/files/TStringTable.h"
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

// A host over the game window fixture's host whose textures are the
// journalling fakes added by name.
class ScreenTestHost : public FakeDataTextureHost {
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
        screenHost.manager = manager;
        screenHost.appTasks = &appTasks;
        TextureDraws().clear();
        SeedRandom15(1);
        AddTexture("temp/error");
        AddStrings({{"formatHundreds", "$%%d"},
                    {"formatThousands", "$%%d,%%03d"},
                    {"formatMillions", "$%%d,%%03d,%%03d"},
                    {"formatBillions", "$%%d,%%03d,%%03d,%%03d"},
                    {"formatScore", "score %1%"}});
        screenHost.stringTable = &strings;
    }
    void TearDown() override {
        GameWindowTest::TearDown();
        screenHost.manager = nullptr;
    }

    // A fake texture that the game's texture getter finds under name.
    std::shared_ptr<FakeGameTexture> AddTexture(const std::string& name, int32_t width = 32,
                                                int32_t height = 32) {
        auto texture = std::make_shared<FakeGameTexture>(name, width, height);
        screenHost.textures[name] = texture;
        return texture;
    }

    // Adds labels and their texts to the string table of the host.
    void AddStrings(const std::vector<std::pair<std::string, std::string>>& texts) {
        std::string xml;
        for (const auto& text : texts) {
            xml += "<Row><Cell><Data>" + text.first + "</Data></Cell><Cell><Data>" + text.second +
                   "</Data></Cell></Row>";
        }
        strings.LoadFromBuffer(xml.data(), static_cast<int32_t>(xml.size()));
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

    // Installed over the fixture's hosts for the test's life.
    ScreenTestHost screenHost;
    TStringTable strings;
};

#ifdef VELM_TEST_SOURCE_DIR
// The text of a shipped demo file (game/assets/<name>) from the source tree.
inline std::string ShippedScript(const std::string& name) {
    std::ifstream in(std::string(VELM_TEST_SOURCE_DIR) + "/game/assets/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

#endif  // VELM_TESTS_GAME_GAMESCREENTESTSUPPORT_H
