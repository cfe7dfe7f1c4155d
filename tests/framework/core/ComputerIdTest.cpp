#include "framework/core/ComputerId.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ComputerIdTest, AddressesMapToSixteenLettersByPairs) {
    // Hand-computed: for each byte b[i] and the next one (the last with the
    // first), v = b[i] * 256 + b[i+1] gives 'A' + v % 26 and 'a' + v / 26 % 26.
    struct Case {
        std::vector<uint8_t> address;
        const char* id;
    };
    const Case cases[] = {
        // A 6-byte address is completed with its own first two bytes.
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "AbRxSjTvUhOpAbAw"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, "YjVtSdPnMxJhGrVa"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "PyPyPyPyPyPyPyPy"},
        {{0x12}, "YvYvYvYvYvYvYvYv"},
        // Only the first 8 bytes of a longer address count.
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x99, 0x77}, "YjVtSdPnMxJhGrVa"},
    };
    for (const Case& c : cases) {
        str id = ComputerIdFromAddress(c.address.data(), static_cast<int32_t>(c.address.size()));
        EXPECT_STREQ(c.id, id.CStr());
        EXPECT_EQ(kComputerIdLength, id.Length());
    }
    const uint8_t one = 7;
    EXPECT_STREQ("", ComputerIdFromAddress(&one, 0).CStr());
    EXPECT_STREQ("", ComputerIdFromAddress(nullptr, 6).CStr());
}

}  // namespace
