// GetTexture: animated, masked and plain textures chosen by the name, and
// the fallback picture for a name that does not load.
#include "framework/core/files/FileSystem.h"
#include "framework/windows/GetTexture.h"
#include "tests/framework/windows/TextureTestHost.h"

namespace {

class GetTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"image/masked_mask.png", "image/bare_mask", "image/jpegged_mask.jpg",
                                 "anim/spin.xml_mask.png"}) {
            GetFileNameMap()[str(name)] = str("disk/") + str(name);
        }
        for (const char* name : {"image/masked", "image/bare", "image/jpegged", "image/plain",
                                 "anim/spin.xml", "temp/error"}) {
            host.AddImage(name, 10, 10);
        }
    }
    void TearDown() override { GetFileNameMap().clear(); }

    TextureTestHost host;
};

TEST_F(GetTextureTest, PathsByName) {
    struct Case {
        const char* name;
        std::vector<std::string> requests;
        const char* result;
    } cases[] = {
        // ".xml": the animation, never a mask even when one exists.
        {"anim/spin.xml", {"animated anim/spin.xml"}, "anim/spin.xml"},
        // A mask file with the image's extension, as named, or as JPEG.
        {"image/masked", {"masked image/masked image/masked_mask 0"}, "image/masked"},
        {"image/bare", {"masked image/bare image/bare_mask 0"}, "image/bare"},
        {"image/jpegged", {"masked image/jpegged image/jpegged_mask 0"}, "image/jpegged"},
        // No mask: the plain texture with default flags.
        {"image/plain", {"plain image/plain 0"}, "image/plain"},
        // Nothing loads: the fallback.
        {"image/none", {"plain image/none 0", "plain temp/error 0"}, "temp/error"},
        {"anim/none.xml", {"animated anim/none.xml", "plain temp/error 0"}, "temp/error"},
    };
    for (const Case& c : cases) {
        host.requests.clear();
        std::shared_ptr<TTexture> texture = GetTexture(c.name, "temp/error");
        EXPECT_EQ(host.requests, c.requests) << c.name;
        EXPECT_EQ(host.NameOf(texture), c.result) << c.name;
    }
}

TEST_F(GetTextureTest, MissingFallbackGivesNull) {
    EXPECT_EQ(GetTexture("image/none", "temp/absent"), nullptr);
    EXPECT_EQ(GetTexture("image/none", ""), nullptr);
    EXPECT_STREQ(kErrorTextureName, "temp/error");
}

}  // namespace
