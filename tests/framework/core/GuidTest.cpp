/*
 * Checks that FormatGuidWords prints four 32-bit words in order, eight hex digits each, so 0xF
 * becomes 0000000f with its leading zeros.
 */
#include "framework/core/Guid.h"

#include <gtest/gtest.h>

namespace {

TEST(GuidTest, WordsPrintAsThirtyTwoLowerCaseDigitsWithoutSeparators) {
    const uint32_t words[4] = {0x6B29FC40u, 0x11D1CA7Au, 0xA0000C9Cu, 0x0000000Fu};
    EXPECT_STREQ("6b29fc4011d1ca7aa0000c9c0000000f", FormatGuidWords(words).CStr());
    const uint32_t zero[4] = {0, 0, 0, 0};
    EXPECT_STREQ("00000000000000000000000000000000", FormatGuidWords(zero).CStr());
}

}  // namespace
