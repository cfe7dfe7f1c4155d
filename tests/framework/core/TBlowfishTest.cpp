#include "framework/core/TBlowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(text + i, 2), nullptr, 16)));
    }
    return bytes;
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// From the published Blowfish test vectors (single 8-byte blocks).
const Vector kPublishedVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    // Keys of other lengths (prefixes of one long key), including the
    // 9-byte length of the program's working keys.
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
    {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
    {"F0E1D2C3B4A596877869", "FEDCBA9876543210", "122BA70B3AB64AE0"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
     "05044B62FA52D080"},
};

TEST(TBlowfishTest, BlocksMatchThePublishedVectorsBothWays) {
    TBlowfish cipher(str("unused key"));
    for (const Vector& v : kPublishedVectors) {
        std::vector<uint8_t> key = Hex(v.key);
        std::vector<uint8_t> plain = Hex(v.plain);
        std::vector<uint8_t> expected = Hex(v.cipher);
        cipher.SetKey(key.data(), static_cast<int32_t>(key.size()));
        uint32_t l = Word(plain, 0), r = Word(plain, 4);
        cipher.EncryptBlock(&l, &r);
        EXPECT_EQ(Word(expected, 0), l) << v.key << " " << v.plain;
        EXPECT_EQ(Word(expected, 4), r) << v.key << " " << v.plain;
        cipher.DecryptBlock(&l, &r);
        EXPECT_EQ(Word(plain, 0), l) << v.key;
        EXPECT_EQ(Word(plain, 4), r) << v.key;
    }
}

TEST(TBlowfishTest, BuffersUseBigEndianHalvesAndAWholePaddingBlock) {
    TBlowfish cipher(str("unused key"));
    std::vector<uint8_t> key = Hex("FEDCBA9876543210");
    cipher.SetKey(key.data(), 8);
    std::vector<uint8_t> plain = Hex("0123456789ABCDEF");
    uint8_t out[16];
    ASSERT_EQ(0, cipher.Encrypt(plain.data(), 8, out, sizeof out, false));
    EXPECT_EQ(16, cipher.GetLength());
    EXPECT_EQ(Hex("0ACEAB0FC6A0A28D"), std::vector<uint8_t>(out, out + 8));

    // The second block is eight bytes of 8, enciphered alone.
    uint32_t l = 0x08080808, r = 0x08080808;
    cipher.EncryptBlock(&l, &r);
    EXPECT_EQ(l, Word(std::vector<uint8_t>(out, out + 16), 8));
    EXPECT_EQ(r, Word(std::vector<uint8_t>(out, out + 16), 12));
}

TEST(TBlowfishTest, KeyTextsBecomeTwelveBase64CharactersWithAFixedTail) {
    // Hand-decoded working keys: the text's first 9 characters (completed
    // with the filler when shorter) and the fixed tail "Tf0", read as base64.
    struct Case {
        const char* keyText;
        const char* workingKey;
    };
    const Case cases[] = {
        {"Qm7dTz2Rx9Lp", "426EDD4F3D91C537F4"},  // 12 characters: tail replaced
        {"Qm7dTz2RxTf0", "426EDD4F3D91C537F4"},  // tail already in place
        {"Qm7dTz2RxABCDEFG", "426EDD4F3D91C537F4"},  // longer: cut to 12
        {"abc", "69B72BE4DB0A7937F4"},  // shorter: filled from the filler
    };
    const std::vector<uint8_t> plain = Bytes("stored preferences");
    for (const Case& c : cases) {
        TBlowfish fromText{str(c.keyText)};
        TBlowfish fromKey{str("other")};
        std::vector<uint8_t> key = Hex(c.workingKey);
        fromKey.SetKey(key.data(), static_cast<int32_t>(key.size()));
        EXPECT_EQ(fromKey.EncryptBuffer(plain.data(), static_cast<int32_t>(plain.size())),
                  fromText.EncryptBuffer(plain.data(), static_cast<int32_t>(plain.size())))
            << c.keyText;
    }
}

TEST(TBlowfishTest, EncryptSizesAndRefusalsLeaveTheOutputAlone) {
    TBlowfish cipher(str("Kx4pLm8nQr2s"));
    struct Case {
        int32_t inLength;
        bool base64;
        int32_t needed;
    };
    const Case cases[] = {
        {0, false, 8},  {1, false, 8},  {7, false, 8},  {8, false, 16},
        {15, false, 16}, {16, false, 24}, {0, true, 13}, {8, true, 25},
        {16, true, 33},
    };
    std::vector<uint8_t> in(32, 'p');
    for (const Case& c : cases) {
        EXPECT_EQ(c.needed, cipher.Encrypt(in.data(), c.inLength, nullptr, 0, c.base64));
        std::vector<uint8_t> out(64, 0xEE);
        EXPECT_EQ(c.needed, cipher.Encrypt(in.data(), c.inLength, out.data(), c.needed - 1, c.base64));
        EXPECT_EQ(std::vector<uint8_t>(64, 0xEE), out) << "written though too small";
        EXPECT_EQ(0, cipher.Encrypt(in.data(), c.inLength, out.data(), c.needed, c.base64));
        EXPECT_EQ(c.needed, cipher.GetLength());
        EXPECT_EQ(0xEE, out[c.needed]);
        if (c.base64) {
            const char* text = reinterpret_cast<const char*>(out.data());
            EXPECT_EQ(c.needed - 1, static_cast<int32_t>(std::strlen(text)));
        }
    }
    EXPECT_EQ(-1, cipher.Encrypt(in.data(), -1, nullptr, 0, false));
    EXPECT_EQ(-1, cipher.Encrypt(nullptr, 4, nullptr, 0, false));
    EXPECT_EQ(-1, cipher.Decrypt(in.data(), -8, nullptr, 0, false));
}

TEST(TBlowfishTest, RoundTripsEveryLengthWithAndWithoutBase64) {
    TBlowfish writer(str("Kx4pLm8nQr2s"));
    TBlowfish reader(str("Kx4pLm8nQr2s"));
    for (bool base64 : {false, true}) {
        for (int32_t n = 0; n <= 33; ++n) {
            std::vector<uint8_t> plain(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 1);
            int32_t c = writer.Encrypt(plain.data(), n, nullptr, 0, base64);
            std::vector<uint8_t> cipher(static_cast<size_t>(c));
            ASSERT_EQ(0, writer.Encrypt(plain.data(), n, cipher.data(), c, base64));
            int32_t inLength = base64 ? c - 1 : c;  // the text without its NUL
            int32_t p = reader.Decrypt(cipher.data(), inLength, nullptr, 0, base64);
            ASSERT_EQ(n, p) << n << (base64 ? " base64" : "");
            std::vector<uint8_t> back(static_cast<size_t>(p) + 1, 0xEE);
            ASSERT_EQ(0, reader.Decrypt(cipher.data(), inLength, back.data(), p, base64));
            EXPECT_EQ(n, reader.GetLength());
            back.resize(static_cast<size_t>(p));
            EXPECT_EQ(plain, back);
        }
    }
}

TEST(TBlowfishTest, TheLastPlainByteDecidesTheLengthAndBadOnesGiveNothing) {
    TBlowfish cipher(str("Kx4pLm8nQr2s"));
    struct Case {
        uint8_t last;
        int32_t plainLength;
    };
    const Case cases[] = {
        {0, 8},     // no padding at all: every byte is kept
        {3, 5},
        {8, 0},     // a whole block of padding
        {9, 0},     // more padding than data: unreadable
        {0xFF, 0},  // read as -1: unreadable
        {0x80, 0},  // read as -128: unreadable
    };
    for (const Case& c : cases) {
        uint8_t block[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', c.last};
        uint32_t l = Word(std::vector<uint8_t>(block, block + 8), 0);
        uint32_t r = Word(std::vector<uint8_t>(block, block + 8), 4);
        cipher.EncryptBlock(&l, &r);
        uint8_t enciphered[8] = {uint8_t(l >> 24), uint8_t(l >> 16), uint8_t(l >> 8), uint8_t(l),
                                 uint8_t(r >> 24), uint8_t(r >> 16), uint8_t(r >> 8), uint8_t(r)};
        uint8_t out[8];
        EXPECT_EQ(c.plainLength, cipher.Decrypt(enciphered, 8, nullptr, 0, false)) << int(c.last);
        ASSERT_EQ(0, cipher.Decrypt(enciphered, 8, out, sizeof out, false));
        EXPECT_EQ(c.plainLength, cipher.GetLength());
        EXPECT_EQ(0, std::memcmp(block, out, static_cast<size_t>(c.plainLength)));
    }
    EXPECT_EQ(0, cipher.Decrypt(nullptr, 0, nullptr, 0, false));
}

TEST(TBlowfishTest, DecryptTextStopsAtTheFirstNulAndGivesEmptyForNothing) {
    TBlowfish cipher(str("Kx4pLm8nQr2s"));
    struct Case {
        std::string plain;
        const char* text;
    };
    const Case cases[] = {
        {"MDLpXbFzRqHwTkNe", "MDLpXbFzRqHwTkNe"},
        {std::string("before\0after", 12), "before"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> plain = Bytes(c.plain);
        int32_t n = cipher.Encrypt(plain.data(), static_cast<int32_t>(plain.size()), nullptr, 0, true);
        std::vector<char> text(static_cast<size_t>(n));
        ASSERT_EQ(0, cipher.Encrypt(plain.data(), static_cast<int32_t>(plain.size()),
                                    reinterpret_cast<uint8_t*>(text.data()), n, true));
        EXPECT_STREQ(c.text, cipher.DecryptText(str(text.data())).CStr());
    }
    EXPECT_STREQ("", cipher.DecryptText(str()).CStr());
}

TEST(Base64Test, EncodesAndDecodesTheStandardExamples) {
    struct Case {
        const char* plain;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        int32_t n = static_cast<int32_t>(std::strlen(c.plain));
        int32_t t = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(t, Base64EncodedLength(n));
        std::vector<char> text(static_cast<size_t>(t) + 1, 0);
        EXPECT_EQ(t, Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(c.plain), n));
        EXPECT_STREQ(c.text, text.data());

        std::vector<uint8_t> back(static_cast<size_t>(Base64DecodedLength(t)) + 1, 0);
        EXPECT_EQ(n, Base64Decode(back.data(), c.text, t));
        EXPECT_EQ(0, std::memcmp(c.plain, back.data(), static_cast<size_t>(n)));
    }
}

TEST(Base64Test, DecodesShortAndForeignTextWithoutRejectingIt) {
    // Six characters read as if "==" followed them.
    EXPECT_EQ(6, Base64DecodedLength(6));
    uint8_t out[8] = {0};
    EXPECT_EQ(4, Base64Decode(out, "Zm9vYm", 6));
    EXPECT_EQ(0, std::memcmp("foob", out, 4));

    // '!' maps to 255: byte 0 = (25 * 4 + (255 >> 4 & 3)) mod 256 = 103.
    EXPECT_EQ(1, Base64Decode(out, "Z!==", 4));
    EXPECT_EQ(103, out[0]);

    EXPECT_EQ(0, Base64Decode(out, "", 0));
    EXPECT_EQ(3, Base64DecodedLength(1));
    EXPECT_EQ(-1, Base64EncodedLength(-1));
    EXPECT_EQ(-1, Base64EncodedLength(2000000000));
}

}  // namespace
