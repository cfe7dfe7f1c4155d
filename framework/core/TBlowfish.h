// TBlowfish: the Blowfish block cipher in ECB mode with count-valued padding,
// and the base64 text form, for the program's private data (preferences
// chunks, the hidden cheat code, high-score data).
//
// Blocks are two 32-bit halves in big-endian byte order; results are byte for
// byte those of standard Blowfish. Before enciphering, N bytes of value N are
// appended (N = 8 - length % 8, so 1 to 8): the cipher text of n bytes is
// n - n % 8 + 8 bytes long. Deciphering drops as many bytes as the last
// plain byte says (read as a signed byte); a count outside 0..length gives an
// empty result, which callers treat as unreadable.
//
// One object belongs to one thread at a time; every user makes its own.
#ifndef VELM_FRAMEWORK_CORE_TBLOWFISH_H
#define VELM_FRAMEWORK_CORE_TBLOWFISH_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/str.h"

class TBlowfish {
public:
    // Derives the 9-byte working key from keyText (see TBlowfish.cpp) and runs
    // the key schedule. The same key text always gives the same cipher.
    explicit TBlowfish(str keyText);
    ~TBlowfish();
    TBlowfish(const TBlowfish&) = delete;
    TBlowfish& operator=(const TBlowfish&) = delete;

    // Enciphers inLength bytes. Returns 0 when the result was written to out
    // (GetLength then gives its length); otherwise, when out is null or
    // outCapacity too small, the bytes needed, and out is untouched. With
    // base64 the result is the text form followed by a NUL, counted in the
    // length. Returns -1 (nothing written) for a negative length, a null input
    // with a positive length, or a result too large for an int32.
    int32_t Encrypt(const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outCapacity,
                    bool base64);
    // The same for deciphering; with base64 the input is the text form.
    int32_t Decrypt(const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outCapacity,
                    bool base64);
    // Length of the last result written by Encrypt or Decrypt (0 before any).
    int32_t GetLength() const;

    // The plain text of a base64 text, up to its first NUL; empty when it
    // deciphers to nothing.
    str DecryptText(str text);

    // The block work behind Encrypt and Decrypt: the padded cipher text of n
    // bytes, and the unpadded plain text of n bytes of cipher text (input that
    // is not a whole number of blocks is completed with zero bytes).
    std::vector<uint8_t> EncryptBuffer(const uint8_t* in, int32_t n);
    std::vector<uint8_t> DecryptBuffer(const uint8_t* in, int32_t n);

    // The standard key schedule over key bytes used cyclically (1 to 56 bytes
    // are meaningful). Replaces the whole key state.
    void SetKey(const uint8_t* key, int32_t length);
    // One block, left and right halves as big-endian words.
    void EncryptBlock(uint32_t* left, uint32_t* right) const;
    void DecryptBlock(uint32_t* left, uint32_t* right) const;

private:
    struct State;
    uint32_t Feistel(uint32_t x) const;
    void RunRounds(uint32_t* left, uint32_t* right, bool reversed) const;

    std::unique_ptr<State> mState;
};

// Standard base64 ("A-Za-z0-9+/", "=" padding, no line breaks).
// ceil(n / 3) * 4; -1 when that does not fit an int32 or n is negative.
int32_t Base64EncodedLength(int32_t n);
// Writes Base64EncodedLength(n) characters (no NUL); returns their count.
int32_t Base64Encode(char* out, const uint8_t* in, int32_t n);
// (n rounded up to a multiple of 4) / 4 * 3: the room Base64Decode needs.
int32_t Base64DecodedLength(int32_t n);
// Decodes n characters; a text whose length is not a multiple of 4 is read as
// if "=" completed it. Characters outside the alphabet are not rejected (they
// count as 255). out needs Base64DecodedLength(n) bytes; returns the number of
// meaningful bytes (3 per group, less 1 or 2 for "=" padding).
int32_t Base64Decode(uint8_t* out, const char* text, int32_t n);

#endif  // VELM_FRAMEWORK_CORE_TBLOWFISH_H
