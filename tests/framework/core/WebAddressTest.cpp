/*
 * Checks which strings IsOpenableWebAddress accepts as http or https addresses, the scheme in any
 * case and at the very start, and that QuoteArgument wraps an address in double quotes without
 * changing its spaces or ampersands.
 */
#include "framework/core/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddressTest, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=c&d=e", true},
        {"HTTP://EXAMPLE.COM", true},
        {"HtTpS://x", true},
        {"http://a b", true},                  // spaces stay inside the quotes
        {"file:///c:/windows/system32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"calc.exe", false},
        {"http:/x", false},
        {"ftp://example.com", false},
        {" http://x", false},
        {"http://x\" -evil", false},          // would end the quoted argument
        {"http://x\r\ny", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // The null row needs a substitute text, because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(c.openable, IsOpenableWebAddress(c.url)) << (c.url ? c.url : "(null)");
    }
}

TEST(WebAddressTest, QuotedAsOneArgument) {
    EXPECT_STREQ("\"http://a b/?x=1&y=2\"", QuoteArgument("http://a b/?x=1&y=2").CStr());
}
