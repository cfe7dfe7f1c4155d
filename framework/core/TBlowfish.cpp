/*
 * Enciphers and deciphers byte buffers in separate 8-byte blocks, with an optional base64 text
 * form around the cipher bytes. The constructor turns a key text into a short binary key, and
 * SetKey expands it into the subkeys and boxes that the rounds then only read. Encrypt and Decrypt
 * check arguments, report or fill the caller's buffer and record the length, leaving the block
 * work to EncryptBuffer and DecryptBuffer. A caller can pass a null output to learn the size, then
 * call again with enough room.
 */
#include "framework/core/TBlowfish.h"

#include <climits>
#include <cstring>
#include <utility>

#include "framework/core/BlowfishTables.inc"

namespace {

// The working key is made from the key text with these two texts. Everything
// ever enciphered (preference files, cheat codes, high-score data) depends on
// them: they must never change.
//  - kKeyFiller completes a key text that is not 12 characters long;
//  - kKeyTail replaces the key text's characters 9 to 11.
// Both use only base64 alphabet characters, so the 12 characters always
// decode to 9 meaningful bytes.
const char kKeyFiller[] = "r5NsKe8wQb3J";
const char kKeyTail[] = "Tf0";
const int32_t kKeyTextLength = 12;
const int32_t kKeyTailStart = 9;
const int32_t kWorkingKeyLength = 9;

const int32_t kBlockSize = 8;
// Must stay even: SetKey fills the kRounds + 2 subkeys in pairs.
const int32_t kRounds = 16;

const char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside the digits 0 to 63, and its low six bits are zero, so padding adds nothing to the
// bytes Base64Decode builds.
const uint8_t kBase64Pad = 64;       // value of '=' in the reverse alphabet
const uint8_t kBase64Invalid = 255;  // value of any other character

uint8_t Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return kBase64Pad;
    return kBase64Invalid;
}

uint32_t ReadBigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void WriteBigEndian(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Checks the arguments shared by Encrypt and Decrypt.
bool ValidInput(const uint8_t* in, int32_t inLength) {
    // Null with length 0 has to pass, because Decrypt hands on the data pointer of a vector that
    // may be empty.
    return inLength >= 0 && (in != nullptr || inLength == 0);
}

}  // namespace

// The boxes and subkeys hold no values until SetKey fills them, so the constructor must call it
// before a block is run. SetKey leaves lastLength alone.
struct TBlowfish::State {
    uint32_t s[4][256];
    uint32_t p[kRounds + 2];
    int32_t lastLength = 0;
};

TBlowfish::TBlowfish(str keyText) : mState(new State) {
    char text[kKeyTextLength + 1];
    std::memset(text, 0, sizeof text);
    int32_t length = keyText.Length();
    if (length == kKeyTextLength) {
        std::memcpy(text, keyText.CStr(), kKeyTextLength);
    } else {
        // Appending the filler guarantees at least 12 characters to copy: a 5-character text takes
        // 7 from the filler, and a 20-character text is cut to its first 12.
        str extended = keyText + str(kKeyFiller);
        std::memcpy(text, extended.CStr(), kKeyTextLength);
    }
    std::memcpy(text + kKeyTailStart, kKeyTail, kKeyTextLength - kKeyTailStart);

    uint8_t key[kWorkingKeyLength];
    // The returned count can be ignored: 12 characters make three groups, and each writes three
    // bytes whatever its characters are, so the key array is always filled.
    Base64Decode(key, text, kKeyTextLength);
    SetKey(key, kWorkingKeyLength);
}

TBlowfish::~TBlowfish() = default;

void TBlowfish::SetKey(const uint8_t* key, int32_t length) {
    State& st = *mState;
    // Starting again from the initial tables removes the effect of any earlier key.
    std::memcpy(st.p, kBlowfishInitialP, sizeof st.p);
    std::memcpy(st.s[0], kBlowfishInitialS0, sizeof st.s[0]);
    std::memcpy(st.s[1], kBlowfishInitialS1, sizeof st.s[1]);
    std::memcpy(st.s[2], kBlowfishInitialS2, sizeof st.s[2]);
    std::memcpy(st.s[3], kBlowfishInitialS3, sizeof st.s[3]);

    // Without key bytes the mixing is skipped, which also keeps the remainder below from dividing
    // by zero.
    if (key != nullptr && length > 0) {
        int32_t at = 0;
        for (int32_t i = 0; i < kRounds + 2; ++i) {
            uint32_t word = 0;
            for (int32_t k = 0; k < 4; ++k) {
                // With a 9-byte key, the first word takes bytes 0 to 3, the second 4 to 7, and the
                // third 8, 0, 1, 2.
                word = (word << 8) | key[at];
                at = (at + 1) % length;
            }
            st.p[i] ^= word;
        }
    }

    // Both halves carry over from one call to the next, through the subkeys and then the boxes.
    // Each call already uses the entries replaced before it, so changing this order would change
    // every cipher text. It takes 9 + 512 = 521 block runs.
    uint32_t left = 0;
    uint32_t right = 0;
    for (int32_t i = 0; i < kRounds + 2; i += 2) {
        EncryptBlock(&left, &right);
        st.p[i] = left;
        st.p[i + 1] = right;
    }
    for (int32_t box = 0; box < 4; ++box) {
        for (int32_t i = 0; i < 256; i += 2) {
            EncryptBlock(&left, &right);
            st.s[box][i] = left;
            st.s[box][i + 1] = right;
        }
    }
}

uint32_t TBlowfish::Feistel(uint32_t x) const {
    const State& st = *mState;
    // Each byte of x picks an entry from its own box. The sums wrap at 32 bits, and the sequence
    // add, exclusive-or, add must be kept.
    uint32_t h = st.s[0][x >> 24] + st.s[1][(x >> 16) & 0xFF];
    return (h ^ st.s[2][(x >> 8) & 0xFF]) + st.s[3][x & 0xFF];
}

// Decrypting runs the same rounds with the subkeys in reverse order.
void TBlowfish::RunRounds(uint32_t* left, uint32_t* right, bool reversed) const {
    const uint32_t* p = mState->p;
    // Reversed, step 0 reads p[17] and step 17 reads p[0], so one loop serves both directions.
    auto subkey = [p, reversed](int32_t i) { return p[reversed ? kRounds + 1 - i : i]; };
    uint32_t l = *left;
    uint32_t r = *right;
    for (int32_t i = 0; i < kRounds; ++i) {
        l ^= subkey(i);
        r ^= Feistel(l);
        std::swap(l, r);
    }
    // Undo the last exchange, then whiten with the two last subkeys.
    std::swap(l, r);
    r ^= subkey(kRounds);
    l ^= subkey(kRounds + 1);
    *left = l;
    *right = r;
}

void TBlowfish::EncryptBlock(uint32_t* left, uint32_t* right) const {
    RunRounds(left, right, false);
}

void TBlowfish::DecryptBlock(uint32_t* left, uint32_t* right) const {
    RunRounds(left, right, true);
}

std::vector<uint8_t> TBlowfish::EncryptBuffer(const uint8_t* in, int32_t n) {
    // The upper limit leaves room for up to 8 padding bytes within an int32.
    if (!ValidInput(in, n) || n > INT32_MAX - kBlockSize) return std::vector<uint8_t>();
    int32_t pad = kBlockSize - n % kBlockSize;
    // The buffer starts out filled with the padding value, so copying the input over its front
    // leaves the padding in place. An input of 16 bytes still gains a whole block, giving 24, so
    // the last byte is a count in every case.
    std::vector<uint8_t> out(static_cast<size_t>(n) + static_cast<size_t>(pad),
                             static_cast<uint8_t>(pad));
    if (n > 0) std::memcpy(out.data(), in, static_cast<size_t>(n));
    for (size_t at = 0; at < out.size(); at += kBlockSize) {
        uint32_t l = ReadBigEndian(&out[at]);
        uint32_t r = ReadBigEndian(&out[at + 4]);
        EncryptBlock(&l, &r);
        WriteBigEndian(&out[at], l);
        WriteBigEndian(&out[at + 4], r);
    }
    return out;
}

std::vector<uint8_t> TBlowfish::DecryptBuffer(const uint8_t* in, int32_t n) {
    // Empty input must leave here, since the count is read from byte n - 1 below.
    if (!ValidInput(in, n) || n == 0) return std::vector<uint8_t>();
    size_t rounded = (static_cast<size_t>(n) + kBlockSize - 1) / kBlockSize * kBlockSize;
    std::vector<uint8_t> buf(rounded, 0);
    std::memcpy(buf.data(), in, static_cast<size_t>(n));
    for (size_t at = 0; at < buf.size(); at += kBlockSize) {
        uint32_t l = ReadBigEndian(&buf[at]);
        uint32_t r = ReadBigEndian(&buf[at + 4]);
        DecryptBlock(&l, &r);
        WriteBigEndian(&buf[at], l);
        WriteBigEndian(&buf[at + 4], r);
    }
    // The count comes from the last byte of the real input length, not of the zero-completed
    // buffer. Of 16 bytes ending in 3, 13 remain; a last byte of 0xFF reads as -1, gives 17 and so
    // becomes an empty result.
    int32_t padding = static_cast<int8_t>(buf[static_cast<size_t>(n) - 1]);
    int64_t plain = static_cast<int64_t>(n) - padding;
    if (plain < 0 || plain > n) plain = 0;
    buf.resize(static_cast<size_t>(plain));
    return buf;
}

int32_t TBlowfish::Encrypt(const uint8_t* in, int32_t inLength, uint8_t* out,
                           int32_t outCapacity, bool base64) {
    if (!ValidInput(in, inLength) || inLength > INT32_MAX - kBlockSize) return -1;
    // Must equal the size EncryptBuffer returns: 13 bytes give 13 - 5 + 8 = 16.
    int32_t cipherLength = inLength - inLength % kBlockSize + kBlockSize;
    int32_t needed = cipherLength;
    if (base64) {
        int32_t textLength = Base64EncodedLength(cipherLength);
        // The second test keeps the added NUL from overflowing. A 16-byte cipher text needs 24
        // characters, so 25 bytes.
        if (textLength < 0 || textLength == INT32_MAX) return -1;
        needed = textLength + 1;
    }
    // The size is known before any enciphering, and it is at least 8, so it can't be mistaken for
    // the 0 of success.
    if (out == nullptr || outCapacity < needed) return needed;

    std::vector<uint8_t> cipher = EncryptBuffer(in, inLength);
    if (base64) {
        char* text = reinterpret_cast<char*>(out);
        int32_t written = Base64Encode(text, cipher.data(), cipherLength);
        text[written] = '\0';
    } else {
        std::memcpy(out, cipher.data(), cipher.size());
    }
    mState->lastLength = needed;
    return 0;
}

// The plain length is known only after deciphering, so a size query does the full work. For
// base64, inLength must leave out the NUL that Encrypt counts: 25 instead of 24 would decode an
// extra group.
int32_t TBlowfish::Decrypt(const uint8_t* in, int32_t inLength, uint8_t* out,
                           int32_t outCapacity, bool base64) {
    if (!ValidInput(in, inLength)) return -1;
    std::vector<uint8_t> plain;
    if (base64) {
        std::vector<uint8_t> cipher(static_cast<size_t>(Base64DecodedLength(inLength)));
        int32_t cipherLength =
            Base64Decode(cipher.data(), reinterpret_cast<const char*>(in), inLength);
        plain = DecryptBuffer(cipher.data(), cipherLength);
    } else {
        plain = DecryptBuffer(in, inLength);
    }
    int32_t plainLength = static_cast<int32_t>(plain.size());
    // For an empty plain text a size query also returns 0, but only a call with an output buffer
    // updates the recorded length.
    if (out == nullptr || outCapacity < plainLength) return plainLength;
    if (plainLength > 0) std::memcpy(out, plain.data(), plain.size());
    mState->lastLength = plainLength;
    return 0;
}

int32_t TBlowfish::GetLength() const {
    return mState->lastLength;
}

str TBlowfish::DecryptText(str text) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text.CStr());
    int32_t length = text.Length();
    int32_t plainLength = Decrypt(in, length, nullptr, 0, true);
    // Covers both the -1 of a refused input and a text that deciphers to nothing.
    if (plainLength <= 0) return str();
    std::vector<uint8_t> plain(static_cast<size_t>(plainLength));
    if (Decrypt(in, length, plain.data(), plainLength, true) != 0) return str();
    const char* chars = reinterpret_cast<const char*>(plain.data());
    // The deciphered bytes need not contain a NUL, so the search is bounded by their count.
    const void* nul = std::memchr(chars, '\0', plain.size());
    int32_t textLength =
        nul ? static_cast<int32_t>(static_cast<const char*>(nul) - chars) : plainLength;
    return str(chars, textLength);
}

int32_t Base64EncodedLength(int32_t n) {
    if (n < 0) return -1;
    // Worked out in 64 bits because n + 2 and the result can both exceed an int32.
    int64_t length = (static_cast<int64_t>(n) + 2) / 3 * 4;
    return length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

int32_t Base64Encode(char* out, const uint8_t* in, int32_t n) {
    int32_t at = 0;
    int32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (static_cast<uint32_t>(in[i]) << 16) | (static_cast<uint32_t>(in[i + 1]) << 8) |
                     in[i + 2];
        out[at++] = kBase64Alphabet[(v >> 18) & 63];
        out[at++] = kBase64Alphabet[(v >> 12) & 63];
        out[at++] = kBase64Alphabet[(v >> 6) & 63];
        out[at++] = kBase64Alphabet[v & 63];
    }
    int32_t rest = n - i;
    if (rest > 0) {
        // One leftover byte gives two digits and "==", two give three digits and "="; the missing
        // low bits are zero.
        uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(in[i + 1]) << 8;
        out[at++] = kBase64Alphabet[(v >> 18) & 63];
        out[at++] = kBase64Alphabet[(v >> 12) & 63];
        out[at++] = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out[at++] = '=';
    }
    return at;
}

int32_t Base64DecodedLength(int32_t n) {
    if (n <= 0) return 0;
    // Rounding up by remainder avoids the overflow of n + 3: 10 characters make 3 groups, so 9
    // bytes.
    return (n / 4 + (n % 4 != 0 ? 1 : 0)) * 3;
}

int32_t Base64Decode(uint8_t* out, const char* text, int32_t n) {
    if (n <= 0) return 0;
    int32_t groups = Base64DecodedLength(n) / 3;
    int32_t count = 0;
    for (int32_t g = 0; g < groups; ++g) {
        uint8_t v[4];
        for (int32_t k = 0; k < 4; ++k) {
            int32_t at = g * 4 + k;
            // A short last group reads as if "=" completed it.
            v[k] = at < n ? Base64Value(text[at]) : kBase64Pad;
        }
        // Four 6-bit values become three bytes, and the casts drop what exceeds 8 bits: 19, 22, 5,
        // 46 give 77, 97, 110.
        out[g * 3] = static_cast<uint8_t>(v[0] * 4 + ((v[1] >> 4) & 3));
        out[g * 3 + 1] = static_cast<uint8_t>((v[1] & 15) * 16 + ((v[2] >> 2) & 15));
        out[g * 3 + 2] = static_cast<uint8_t>(v[2] * 64 + (v[3] & 63));
        count += 3;
        // Padding lowers only the count. All three bytes are still written, which is why the
        // output needs room for whole groups.
        if (v[3] == kBase64Pad) {
            --count;
            if (v[2] == kBase64Pad) --count;
        }
    }
    return count;
}
