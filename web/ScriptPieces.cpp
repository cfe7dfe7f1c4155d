/*
 * Cuts a script text into two-word messages on one side and joins them back together on the other.
 * The sender zero-fills the piece in which the NUL falls; the receiver unpacks the words in the
 * same byte order into one fixed buffer, with a count and a dropping flag that last from message
 * to message. Pieces must therefore arrive in sending order, and the caller has to Clear after a
 * completed text, since completion does not reset the count.
 */
#include "web/ScriptPieces.h"

#include <cstring>

#include "framework/core/ByteOrder.h"

namespace {
const int kBytesPerWord = 4;

}  // namespace

size_t CountScriptPieces(size_t textLength) {
    return (textLength + 1 + kScriptPieceBytes - 1) / kScriptPieceBytes;
}

std::vector<TScriptPiece> SplitScriptText(const char* text) {
    if (text == nullptr) text = "";
    const size_t total = std::strlen(text) + 1;  // with the NUL
    std::vector<TScriptPiece> pieces;
    pieces.reserve(CountScriptPieces(total - 1));
    uint8_t piece[kScriptPieceBytes];
    size_t filled = 0;
    for (size_t i = 0; i < total; ++i) {
        piece[filled++] = static_cast<uint8_t>(text[i]);
        if (filled == kScriptPieceBytes || text[i] == '\0') {
            std::memset(piece + filled, 0, kScriptPieceBytes - filled);
            pieces.push_back(TScriptPiece{ReadLe32(piece), ReadLe32(piece + kBytesPerWord)});
            filled = 0;
        }
    }
    return pieces;
}

TScriptReceiver::TScriptReceiver() : mCount(0), mDropping(false) { mBuffer[0] = '\0'; }

bool TScriptReceiver::AppendScriptMessage(uint32_t wParam, uint32_t lParam) {
    const bool nulInFirst = ((wParam & 0xFFu) == 0) || ((wParam & 0xFF00u) == 0) ||
                            ((wParam & 0xFF0000u) == 0) || ((wParam & 0xFF000000u) == 0);
    if (AppendScriptBytes(wParam)) return true;
    // A dropped text also answers false at its NUL, so without this test the padding in lParam
    // would be taken for the start of the next text.
    if (nulInFirst) return false;  // a dropped text ended in wParam
    return AppendScriptBytes(lParam);
}

bool TScriptReceiver::AppendScriptBytes(uint32_t word) {
    for (int i = 0; i < kBytesPerWord; ++i) {
        const char byte = static_cast<char>((word >> (8 * i)) & 0xFFu);
        if (!mDropping && mCount >= kScriptReceiveBufferSize) {
            // Too long: none of it may run.
            mCount = 0;
            mDropping = true;
        }
        if (mDropping) {
            if (byte == '\0') {
                mDropping = false;
                return false;
            }
            continue;
        }
        mBuffer[mCount++] = byte;
        if (byte == '\0') return true;
    }
    return false;
}
