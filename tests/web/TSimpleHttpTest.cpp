// Request building: form encoding and parameter placement. (The network half
// runs under Windows: tests/web/win32/SimpleHttpTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "web/TSimpleHttp.h"

namespace {

// Checks, with no network involved, how text is percent-encoded and where a request keeps its
// parameters. The encoder is compared with a rule written out here for each byte from 1 to 255.
// The builder is then driven through Begin and AddParam, with the address and body read back after
// each stage; a GET collects parameters in the address, a POST in the body.
TEST(UrlEncodeTest, EveryByteValue) {
    const std::string reserved = " \"#$%&+,/:;<=>?@[\\]^`{|}";
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        char text[2] = {static_cast<char>(c), '\0'};
        std::string encoded = UrlEncode(text).CStr();
        // Control characters, 0x7F and everything above it are encoded whatever the list says; the
        // list adds the printable ones.
        const bool mustEncode = c < 0x20 || c >= 0x7F || reserved.find(static_cast<char>(c)) != std::string::npos;
        if (mustEncode) {
            char expected[4];
            // Two upper-case hex digits, zero-padded: byte 10 gives "%0A", which with its
            // terminator fills the four chars exactly.
            std::snprintf(expected, sizeof(expected), "%%%02X", c);
            EXPECT_EQ(expected, encoded);
        } else {
            EXPECT_EQ(std::string(1, static_cast<char>(c)), encoded);
        }
    }
    // Guards the list itself: a mistake in its escapes would change the count.
    EXPECT_EQ(24u, reserved.size());
    EXPECT_STREQ("", UrlEncode(nullptr).CStr());
    EXPECT_STREQ("", UrlEncode("").CStr());
    EXPECT_STREQ("a-b_c.d~e!f'g(h)i*", UrlEncode("a-b_c.d~e!f'g(h)i*").CStr());
    // Longer than the encoder's working buffer.
    std::string many(1000, '&');
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += "%26";
    EXPECT_EQ(expected, std::string(UrlEncode(many.c_str()).CStr()));
}

TEST(TSimpleHttpTest, ParametersGoToTheAddressOrTheBody) {
    TSimpleHttp http;
    http.Begin("http://127.0.0.1/x", false, nullptr);
    http.AddParam("a", "x y");
    http.AddParam("b", 5);
    EXPECT_STREQ("http://127.0.0.1/x?a=x%20y&b=5", http.GetUrl().CStr());
    EXPECT_STREQ("", http.GetBody().CStr());

    // An address that already has a query is continued with '&' instead of a second '?'.
    http.Begin("http://127.0.0.1/x?site=3", false, nullptr);
    http.AddParam("a", "1");
    EXPECT_STREQ("http://127.0.0.1/x?site=3&a=1", http.GetUrl().CStr());

    http.Begin("http://127.0.0.1/x", true, nullptr);
    EXPECT_STREQ("", http.GetBody().CStr());
    http.AddParam("a", "x y");
    http.AddParam("b", -5);
    http.AddParam("s", "q+/=");
    EXPECT_STREQ("http://127.0.0.1/x", http.GetUrl().CStr());
    EXPECT_STREQ("a=x%20y&b=-5&s=q%2B%2F%3D", http.GetBody().CStr());
}

TEST(TSimpleHttpTest, WithoutARequestTheStatusIs2AndThereIsNoData) {
    TSimpleHttp http;
    EXPECT_EQ(2, http.GetStatus());
    EXPECT_EQ(nullptr, http.GetData());
    // Begin alone starts nothing, so the status stays 2 until a request is sent.
    http.Begin("http://127.0.0.1/", false, nullptr);
    EXPECT_EQ(2, http.GetStatus());
}

}  // namespace
