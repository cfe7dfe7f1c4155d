#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "framework/core/ComputerId.h"
#include "framework/core/Guid.h"
#include "framework/core/win32/Guid.h"

namespace {

bool IsLowerHex(const str& s) {
    for (int32_t i = 0; i < s.Length(); ++i) {
        char c = s.CharAt(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

TEST(PlatformIdentityTest, NewGuidsAreVersionFourAndPrintAsTheirWords) {
    GUID guid;
    NewGuid(&guid);
    EXPECT_EQ(4, guid.Data3 >> 12);  // a random GUID
    NewGuid(nullptr);

    uint32_t words[4];
    NewGuidWords(words);
    // Word 1 holds the second field in its low half and the third in its high.
    EXPECT_EQ(4u, words[1] >> 28);

    str a = NewGuidString();
    str b = NewGuidString();
    EXPECT_EQ(32, a.Length());
    EXPECT_TRUE(IsLowerHex(a)) << a.CStr();
    EXPECT_NE(a, b);
}

TEST(PlatformIdentityTest, TheComputerIdComesFromTheFirstAdapterWhenThereIsOne) {
    str id = MakeComputerId();
    ASSERT_EQ(kComputerIdLength, id.Length());
    for (int32_t i = 0; i < id.Length(); ++i) {
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(id.CharAt(i)))) << id.CStr();
    }
    uint8_t address[8];
    int32_t length = 0;
    if (ReadFirstAdapterAddress(address, &length)) {
        ASSERT_GT(length, 0);
        EXPECT_STREQ(ComputerIdFromAddress(address, length).CStr(), id.CStr());
        EXPECT_STREQ(id.CStr(), MakeComputerId().CStr());  // stable
    } else {
        // Without an adapter the id comes from a new GUID each time.
        EXPECT_STRNE(id.CStr(), MakeComputerId().CStr());
    }
}

}  // namespace
