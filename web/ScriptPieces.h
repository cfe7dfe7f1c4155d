// The script-piece channel between the game program and the browser control
// that carries it, both ends. The game sends a NUL-terminated single-byte
// script text to its host window as consecutive 8-byte pieces of the text
// with its NUL, one WM_USER message per piece: bytes 0-3 of the piece in
// wParam and bytes 4-7 in lParam, each as a little-endian 32-bit word (byte 0
// in the low-order byte). The last piece carries the NUL; bytes after it have
// no meaning and the receiver ignores them.
//
// Framework-free on purpose: the control (a DLL of its own) uses the
// receiver, the game's host bridge the sender.
#ifndef VELM_WEB_SCRIPTPIECES_H
#define VELM_WEB_SCRIPTPIECES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of text (with the NUL) that one message carries.
const size_t kScriptPieceBytes = 8;
// Size of the receiver's buffer: the longest text that runs has one byte
// less (its NUL takes the last byte).
const int32_t kScriptReceiveBufferSize = 1024;

// One message's two words. Only the low 32 bits of the message's wParam and
// lParam carry data.
struct TScriptPiece {
    uint32_t wParam;
    uint32_t lParam;
};

// Messages needed for a text of textLength characters: ceil((n + 1) / 8).
size_t CountScriptPieces(size_t textLength);

// The pieces of a NUL-terminated text, in sending order. A null text is sent
// as the empty text (one piece holding only the NUL). Bytes after the NUL in
// the last piece are zero.
std::vector<TScriptPiece> SplitScriptText(const char* text);

// The receiving end: joins pieces into the text being received. A text that
// does not fit the buffer (1,024 bytes or more with its NUL) is dropped up to
// its NUL, so no part of it ever runs, and the text after it is received
// normally.
class TScriptReceiver {
public:
    TScriptReceiver();

    // Hands one message over: the four bytes of wParam, low-order byte
    // first, and when none of them was the NUL, the four bytes of lParam.
    // True when the message completed a text: GetText then holds it until
    // Clear or the next call.
    bool AppendScriptMessage(uint32_t wParam, uint32_t lParam);
    // Hands one word over, low-order byte first. Stops at a NUL: true when it
    // ended a stored text, false when it ended a dropped one. False after four
    // bytes without a NUL.
    bool AppendScriptBytes(uint32_t word);

    // The received text (NUL-terminated once a text is complete).
    const char* GetText() const { return mBuffer; }
    // Bytes stored, the NUL of a complete text included.
    int32_t GetCount() const { return mCount; }
    bool IsDropping() const { return mDropping; }
    // Empties the buffer (count 0) for the next text.
    void Clear() { mCount = 0; }

private:
    char mBuffer[kScriptReceiveBufferSize];
    int32_t mCount;
    bool mDropping;  // the text being received overflowed; skip to its NUL
};

#endif  // VELM_WEB_SCRIPTPIECES_H
