// The script-piece codec: the sender's layout, the receiver's joining and its
// over-long-text rule, and the two ends together.
#include <gtest/gtest.h>

#include <string>

#include "web/ScriptPieces.h"

namespace {

// Checks the codec that carries script text in pairs of 32-bit values, eight bytes a piece with a
// closing NUL. Bytes unpacks a piece lowest byte first, wParam before lParam, so the sender's
// layout can be compared as text. Deliver runs the sender's pieces through a receiver and clears
// it after each finished text, as the next text needs. The tests cover the layout, then joining,
// over-long texts and bytes behind the NUL.
std::string Bytes(const TScriptPiece& piece) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((piece.wParam >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((piece.lParam >> (8 * i)) & 0xFF);
    return out;
}

// Feeds every piece of text to the receiver; returns the texts it completed.
std::vector<std::string> Deliver(TScriptReceiver& receiver, const std::string& text) {
    std::vector<std::string> done;
    for (const TScriptPiece& piece : SplitScriptText(text.c_str())) {
        // True means this piece held the NUL that completes a text. The text is copied out before
        // Clear empties the receiver.
        if (receiver.AppendScriptMessage(piece.wParam, piece.lParam)) {
            done.push_back(receiver.GetText());
            receiver.Clear();
        }
    }
    return done;
}

TEST(ScriptPiecesTest, SessionReadyTravelsAsFourPieces) {
    const char* text = "SessionReady(\"<data></data>\")";
    ASSERT_EQ(29u, std::string(text).size());
    std::vector<TScriptPiece> pieces = SplitScriptText(text);
    // 29 characters and the NUL make 30 bytes, which need four pieces of 8.
    ASSERT_EQ(4u, pieces.size());
    EXPECT_EQ(0x73736553u, pieces[0].wParam);  // "Sess"
    EXPECT_EQ(0x526E6F69u, pieces[0].lParam);  // "ionR"
    EXPECT_EQ(std::string("SessionR"), Bytes(pieces[0]));
    EXPECT_EQ(std::string("eady(\"<d"), Bytes(pieces[1]));
    EXPECT_EQ(std::string("ata></da"), Bytes(pieces[2]));
    // The explicit length 8 keeps the NULs in the expected string; without it the literal would
    // end after five characters.
    EXPECT_EQ(std::string("ta>\")\0\0\0", 8), Bytes(pieces[3]));
}

TEST(ScriptPiecesTest, PieceCountAndTheNulInTheLastPiece) {
    struct Case {
        size_t length;
        size_t pieces;
        size_t nulAt;  // byte of the last piece that holds the NUL
    };
    // A text of n characters takes n / 8 + 1 pieces, with the NUL at byte n % 8 of the last.
    // Length 8 fills one piece, so its NUL needs a second piece at byte 0.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {7, 1, 7}, {8, 2, 0}, {9, 2, 1},
                          {15, 2, 7}, {16, 3, 0}, {29, 4, 5}, {1023, 128, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        // Changing letters make a swap of neighbouring pieces or bytes visible, which a run of one
        // letter would hide.
        for (size_t i = 0; i < c.length; ++i) text[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(c.pieces, CountScriptPieces(c.length));
        std::vector<TScriptPiece> pieces = SplitScriptText(text.c_str());
        ASSERT_EQ(c.pieces, pieces.size());
        std::string joined;
        for (const TScriptPiece& p : pieces) joined += Bytes(p);
        EXPECT_EQ(text, joined.substr(0, c.length));
        EXPECT_EQ('\0', joined[c.length]);
        EXPECT_EQ(c.nulAt, c.length % 8);
        EXPECT_EQ(std::string::npos, joined.substr(0, c.length).find('\0'));
    }
    // A null text is sent like an empty one, as a single piece.
    EXPECT_EQ(1u, SplitScriptText(nullptr).size());
}

TEST(ScriptPiecesTest, ReceiverRebuildsTextsOfEveryLengthUpTo1023) {
    TScriptReceiver receiver;
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 29u, 500u, 1016u, 1022u, 1023u}) {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        // The values run from 1 to 255, so high bytes are covered and no NUL can end the text
        // early.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (i * 37) % 255);
        std::vector<std::string> done = Deliver(receiver, text);
        ASSERT_EQ(1u, done.size());
        EXPECT_EQ(text, done[0]);
    }
}

TEST(ScriptPiecesTest, OverlongTextNeverRunsAndTheNextOneDoes) {
    // 1023 characters is the longest text kept. Length 1031 puts the NUL in the last byte of a
    // piece and 1032 in the first byte of the next, so dropping must end correctly at both edges.
    for (size_t length : {1024u, 1025u, 1031u, 1032u, 4000u}) {
        SCOPED_TRACE(length);
        TScriptReceiver receiver;
        EXPECT_TRUE(Deliver(receiver, std::string(length, 'y')).empty());
        EXPECT_FALSE(receiver.IsDropping());
        std::vector<std::string> done = Deliver(receiver, "alert(1)");
        ASSERT_EQ(1u, done.size());
        EXPECT_EQ("alert(1)", done[0]);
    }
}

TEST(ScriptPiecesTest, BytesAfterTheNulOfAMessageAreIgnored) {
    TScriptReceiver receiver;
    // "ab", NUL, then leftovers in wParam; lParam must not be read.
    EXPECT_TRUE(receiver.AppendScriptMessage(0x58006261u, 0x5A5A5A5Au));
    // Lowest byte first, 0x58006261 is "ab", NUL, "X".
    EXPECT_STREQ("ab", receiver.GetText());
    // The count includes the NUL.
    EXPECT_EQ(3, receiver.GetCount());
    receiver.Clear();
    // The NUL in wParam also ends a dropped text: lParam is not the start
    // of the next text.
    for (int i = 0; i < 256; ++i) receiver.AppendScriptMessage(0x41414141u, 0x41414141u);
    // 256 messages of 8 bytes are 2048 bytes without a NUL, well past the limit.
    EXPECT_TRUE(receiver.IsDropping());
    // The NUL is the third byte of wParam. The lParam holds "CCC" and a NUL, so reading it would
    // wrongly deliver a whole text.
    EXPECT_FALSE(receiver.AppendScriptMessage(0x41004141u, 0x00434343u));
    EXPECT_FALSE(receiver.IsDropping());
    EXPECT_EQ(0, receiver.GetCount());
}

TEST(ScriptPiecesTest, TwoTextsInARowStaySeparate) {
    // One receiver takes both texts, so anything left of the first would show up in the second.
    TScriptReceiver receiver;
    std::vector<std::string> first = Deliver(receiver, "one()");
    std::vector<std::string> second = Deliver(receiver, "second(2)");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ("one()", first[0]);
    EXPECT_EQ("second(2)", second[0]);
}

}  // namespace
