// The "settings.xml" that ships with the game, read as the framework reads
// it: the child elements of "settings", in document order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/files/TXmlNode.h"

// Compares the whole list of names and values at once, so an added, missing, repeated or reordered
// setting fails as well as a changed value. A new entry in the file needs one here at the same
// place.
TEST(ShippedSettingsTest, HoldsTheGamesValuesInOrder) {
    std::string path = std::string(VELM_TEST_SOURCE_DIR) + "/game/assets/settings.xml";
    FILE* file = fopen(path.c_str(), "rb");
    // Stops here when the file cannot be opened, since fread and fclose need a valid stream.
    ASSERT_NE(nullptr, file) << path;
    std::string text;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    fclose(file);

    TXmlNode root;
    root.LoadFromString(text.c_str());
    TXmlNode* settings = root.FindChild("settings");
    // A missing element must end the test before the loop dereferences the pointer.
    ASSERT_NE(nullptr, settings);
    std::vector<std::pair<std::string, std::string>> found;
    for (TXmlNode* child : settings->GetChildren()) {
        found.emplace_back(child->GetName().CStr(), child->GetText().CStr());
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"game", "velmora"},   {"gameversion", "dl,qv,1.0"}, {"serverversion", "3.0"},
        {"locale", "en"},      {"hiscorelocal", "0"},        {"hiscoreanon", "0"},
        {"firstpeek", "0"},    {"cheatmode", "0"},
    };
    EXPECT_EQ(expected, found);
}
