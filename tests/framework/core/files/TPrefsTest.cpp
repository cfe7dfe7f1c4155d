/*
 * Checks the preferences store against the bytes it reads from and writes to user/prefs.dat. The
 * helpers build the chunk form by hand: IKEY opens the section of an installation, USER picks an
 * element in it, and KVPR adds one enciphered pair to that element. User n lives in element n + 1,
 * so user -1 is element 0, the global one. The encryption and install keys have to be set before a
 * TPrefs is constructed. Further tests feed it the older XML form, damaged files and files that
 * ask for too much, and look at the log and at the copy kept beside the file.
 */
#include "framework/core/files/TPrefs.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/files/PrefsChunks.h"
#include "framework/core/TBlowfish.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

const char kKey[] = "Kq3vTz8Lm2Wx";
const char kInstall[] = "C:\\Game\\";
// What kInstall comes back as: the store lower-cases the key from the setting and the keys it
// reads from a file.
const char kInstallLower[] = "c:\\game\\";

// Blowfish works on 8-byte blocks, so the result can be longer than the input: 4 bytes come out as
// 8. The callers therefore take the chunk length from the result, not from the plain text.
std::vector<uint8_t> Encipher(const std::string& plain) {
    TBlowfish cipher{str(kKey)};
    return cipher.EncryptBuffer(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()));
}

// Chunks as the file lays them out: tag, uint32 length, payload.
Bytes& IKey(Bytes& b, const std::string& key) {
    // The zero is enciphered with the key and marks its end, since padding can follow it.
    std::vector<uint8_t> payload = Encipher(key + '\0');
    return b.Text("IKEY").U32(uint32_t(payload.size())).Raw(payload);
}
// The index is not enciphered. It is the user number plus one: 0 is the global element, 2 is user
// 1. The KVPR chunks after it belong to this element.
Bytes& User(Bytes& b, uint32_t index) {
    return b.Text("USER").U32(2).U16(index);
}
Bytes& Kv(Bytes& b, const std::string& key, const std::string& value) {
    // The leading count covers the key and its zero, so it tells where the value starts. For "b"
    // and "2" the plain text is 6 bytes: the count 2, then "b" and "2", each with its zero.
    std::string plain = Bytes().U16(uint32_t(key.size() + 1)).Text(key + '\0' + value + '\0');
    std::vector<uint8_t> payload = Encipher(plain);
    return b.Text("KVPR").U32(uint32_t(payload.size())).Raw(payload);
}
// Single chunks as strings, so that a test can join them to others or cut them short.
std::string UserChunk(uint32_t index) {
    Bytes b;
    return User(b, index).Str();
}
std::string KvChunk(const std::string& key, const std::string& value) {
    Bytes b;
    return Kv(b, key, value).Str();
}

class TPrefsTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        UseFolders();
        // The first setting deciphers the file, the second names the section that GetValue looks
        // in when there is no install.txt.
        SetSetting(str("encryptionkey"), str(kKey));
        SetSetting(str("installkey"), str(kInstall));
    }
    // The file written by another program: install key, values for the global
    // element and user 1 of this installation, and one value of another.
    static std::string OtherProgramsFile() {
        Bytes b;
        // The first IKEY names the file's current installation rather than opening a section. It
        // differs from the fixture's setting, and a save replaces it.
        IKey(b, "Elsewhere");
        IKey(b, kInstall);
        User(b, 0);
        Kv(b, "volume", "7");
        // Index 2 is user 1. Index 1 is not named, so the store has to fill the gap with an empty
        // element; the three elements less the global one make a user count of 2.
        User(b, 2);
        Kv(b, "name", "Bob");
        IKey(b, "Other");
        User(b, 0);
        Kv(b, "x", "y");
        return b;
    }
    // Gives the default text where the store has no value. No test stores that text, so seeing it
    // means the value is absent.
    static std::string V(TPrefs& prefs, const char* key, int32_t user) {
        return prefs.GetValue(str(key), str("<d>"), user).CStr();
    }
};

TEST_F(TPrefsTest, ReadsChunksIntoSections) {
    Put("user/prefs.dat", OtherProgramsFile());
    TPrefs prefs;
    EXPECT_EQ(std::string(prefs.GetInstallKey().CStr()), kInstallLower);
    EXPECT_EQ(V(prefs, "volume", -1), "7");
    EXPECT_EQ(V(prefs, "name", 1), "Bob");
    EXPECT_EQ(V(prefs, "name", 0), "<d>");
    EXPECT_EQ(V(prefs, "x", -1), "<d>");  // another installation's value
    EXPECT_EQ(prefs.GetUserCount(), 2);
    // The other installation's values are out of reach of GetValue but stay in memory under the
    // lower-cased key, so that a save can write them back.
    EXPECT_EQ(prefs.GetSections().count(str("other")), 1u);
    EXPECT_EQ(LogText(), "");
}

TEST_F(TPrefsTest, SaveWritesTheExactChunkSequence) {
    Put("user/prefs.dat", OtherProgramsFile());
    TPrefs prefs;
    prefs.SetValue(str("b"), str("2"), -1, false);
    // User 2 is element 3, one past the elements read, so the section grows by one. The number is
    // stored as the text "-5".
    prefs.SetInt(str("n"), -5, 2, false);
    ASSERT_TRUE(prefs.Save());

    // Current installation first; then every section in key order; every
    // element, empty ones too, with its keys in key order.
    Bytes expected;
    IKey(expected, kInstallLower);
    IKey(expected, kInstallLower);
    User(expected, 0);
    Kv(expected, "b", "2");
    Kv(expected, "volume", "7");
    User(expected, 1);
    User(expected, 2);
    Kv(expected, "name", "Bob");
    User(expected, 3);
    Kv(expected, "n", "-5");
    IKey(expected, "other");
    User(expected, 0);
    Kv(expected, "x", "y");
    EXPECT_TRUE(Get("user/prefs.dat") == expected.Str());
    // A save goes through this temporary file, which must not stay behind.
    EXPECT_FALSE(Exists("user/prefs.dat.tmp"));
}

TEST_F(TPrefsTest, ValuesRoundTripThroughTheFile) {
    {
        TPrefs prefs;
        EXPECT_EQ(prefs.GetUserCount(), 0);
        prefs.SetValue(str("curuser"), str("1"), -1, false);
        prefs.SetValue(str("name"), str("Ann"), 0, false);
        prefs.SetValue(str("name"), str("Bea"), 1, false);
        // Passing true asks for a save at once, which takes the three unsaved values along. The
        // text holds a byte above 0x7F and a space, and both must survive.
        prefs.SetValue(str("save"), str("x\xE9y z"), 1, true);
    }
    EXPECT_TRUE(Exists("user/prefs.dat"));
    TPrefs prefs;
    EXPECT_EQ(prefs.GetInt(str("curuser"), 9, -1), 1);
    EXPECT_EQ(V(prefs, "name", 0), "Ann");
    EXPECT_EQ(V(prefs, "name", 1), "Bea");
    EXPECT_EQ(V(prefs, "save", 1), "x\xE9y z");
    EXPECT_EQ(prefs.GetUserCount(), 2);
}

TEST_F(TPrefsTest, UsersAndDefaults) {
    TPrefs prefs;
    prefs.SetValue(str("x"), str("a"), 1, false);  // 3 elements
    // Reading a user past the end gives the default.
    EXPECT_EQ(V(prefs, "x", 5), "<d>");
    prefs.SetValue(str("x"), str("v"), 5, false);
    // User 5 needs element 6, which makes seven elements and so six users.
    EXPECT_EQ(prefs.GetUserCount(), 6);
    EXPECT_EQ(V(prefs, "x", 5), "v");
    EXPECT_EQ(V(prefs, "x", -2), "<d>");

    prefs.SetValue(str("word"), str("abc"), -1, false);
    // The default stands in for a missing key only; a stored text that is no number reads as 0.
    EXPECT_EQ(prefs.GetInt(str("word"), 4, -1), 0);
    EXPECT_EQ(prefs.GetInt(str("absent"), 4, -1), 4);

    prefs.SetValue(str("g"), str("global"), -1, false);
    prefs.SetValue(str("who"), str("zero"), 0, false);
    // Erases element 1, and the later users move down by one: "a" goes from user 1 to user 0. The
    // global element stays where it is.
    prefs.RemoveUser(0);
    EXPECT_EQ(prefs.GetUserCount(), 5);
    EXPECT_EQ(V(prefs, "x", 0), "a");  // the former user 1
    EXPECT_EQ(V(prefs, "g", -1), "global");
    // The users are now 0 to 4, so 5 is one past the end; -1 would be the global element. Both
    // calls must change nothing.
    prefs.RemoveUser(5);
    prefs.RemoveUser(-1);
    EXPECT_EQ(prefs.GetUserCount(), 5);

    // Users the file could not read back, and keys or values that do not
    // fit one chunk, are refused.
    prefs.SetValue(str("far"), str("1"), 1023, false);
    EXPECT_EQ(V(prefs, "far", 1023), "1");
    prefs.SetValue(str("toofar"), str("1"), 1024, false);
    prefs.SetValue(str("neg"), str("1"), -2, false);
    // The value alone is as long as the longest chunk, which leaves no room for the count, the key
    // and the zeros.
    std::string huge(kPrefsMaxChunkLength, 'v');
    prefs.SetValue(str("huge"), str(huge.c_str()), 0, false);
    // User 1023 is element 1024, the last one allowed, so there are 1025 elements less the global
    // one. The refused calls have added none.
    EXPECT_EQ(prefs.GetUserCount(), 1024);
    EXPECT_EQ(V(prefs, "huge", 0), "<d>");
    EXPECT_EQ(LogText(),
              "ERROR: TPrefs cannot store 'toofar' for user 1024\n"
              "ERROR: TPrefs cannot store 'neg' for user -2\n"
              "ERROR: TPrefs cannot store 'huge': key or value too long\n");
}

TEST_F(TPrefsTest, ReadingStopsAtTheFirstBadChunk) {
    // A readable start that every case must still deliver. Where a tail ends with b = 2, finding
    // that value shows that reading got past the chunk before it.
    auto head = []() {
        Bytes b;
        IKey(b, kInstall);
        IKey(b, kInstall);
        User(b, 0);
        Kv(b, "a", "1");
        return b;
    };
    // A USER payload of exactly the longest length allowed: index 1 in the first two bytes, then
    // zeros. Only the index counts, so b lands with user 0.
    std::string bigUser = Bytes().U16(1).Str() + std::string(kPrefsMaxChunkLength - 2, '\0');
    struct Case {
        const char* what;
        std::string tail;
        bool bReadable;
    };
    // A whole pair to cut from: one byte less leaves the payload shorter than its length says, and
    // 7 bytes are not even a full header of tag and length.
    std::string truncated = KvChunk("b", "2");
    // The first rows sit on both sides of a limit, the highest index and then the longest payload.
    // The last row claims a key of 9 bytes in a payload of 8, so the count has to be checked
    // against the payload before the key is taken.
    const Case cases[] = {
        {"index 1024", UserChunk(1024) + KvChunk("b", "2"), true},
        {"index 1025", UserChunk(1025) + KvChunk("b", "2"), false},
        {"length 4 MiB", Bytes().Text("USER").U32(kPrefsMaxChunkLength).Text(bigUser).Str() +
                             KvChunk("b", "2"), true},
        {"length above 4 MiB", Bytes().Text("USER").U32(kPrefsMaxChunkLength + 1).Text(bigUser + "x").Str() +
                                   KvChunk("b", "2"), false},
        {"length 0", Bytes().Text("USER").U32(0).Str() + KvChunk("b", "2"), false},
        {"short user", Bytes().Text("USER").U32(1).U8(1).Str() + KvChunk("b", "2"), false},
        {"unknown tag", Bytes().Text("XXXX").U32(2).U16(0).Str() + KvChunk("b", "2"), false},
        {"truncated last", truncated.substr(0, truncated.size() - 1), false},
        {"header cut", truncated.substr(0, 7), false},
        {"key past payload", Bytes().Text("KVPR").U32(8).Raw(Encipher(Bytes().U16(9).Text("ab"))).Str(), false},
    };
    for (const Case& c : cases) {
        ResetFileSystem();
        UseFolders();
        Put("user/prefs.dat", head().Str() + c.tail);
        TPrefs prefs;
        // What stands before the bad chunk is kept.
        EXPECT_EQ(V(prefs, "a", -1), "1") << c.what;
        if (c.bReadable) {
            // Index 1024 is user 1023; the other readable row uses index 1, which is user 0.
            int32_t user = std::string(c.what) == "index 1024" ? 1023 : 0;
            EXPECT_EQ(V(prefs, "b", user), "2") << c.what;
        } else {
            // Looks where b could have landed by mistake: in the global element if the bad chunk
            // were merely skipped, with user 0 or 1024 if its index were used after all.
            for (int32_t user : {-1, 0, 1023, 1024}) EXPECT_EQ(V(prefs, "b", user), "<d>") << c.what;
        }
    }

    // A file whose first chunk is no readable "IKEY" gives an empty store.
    for (const std::string& file :
         {Bytes().Text("USER").U32(2).U16(0).Str() + head().Str(),
          Bytes().Text("IKEY").U32(8).Text("garbage!").Str() + head().Str()}) {
        ResetFileSystem();
        UseFolders();
        Put("user/prefs.dat", file);
        TPrefs prefs;
        // The good chunks after the bad first one are not picked up.
        EXPECT_EQ(V(prefs, "a", -1), "<d>");
    }
}

TEST_F(TPrefsTest, InstallFileNamesTheInstallation) {
    Bytes file;
    // Stands for the file's current installation. Its upper case must still lead to the section
    // "abc" below.
    IKey(file, "ABC");
    IKey(file, "abc");
    User(file, 0);
    Kv(file, "k", "from abc");
    IKey(file, kInstall);
    User(file, 0);
    Kv(file, "k", "from setting");
    IKey(file, "mykey");
    User(file, 0);
    Kv(file, "k", "from mykey");
    struct Case {
        const char* install;  // content of install.txt; null: no such file
        bool prefsFile;
        const char* key;
        const char* value;
    };
    // A text in install.txt goes before the setting; the setting counts only when there is no
    // install.txt.
    const Case cases[] = {
        {nullptr, true, kInstallLower, "from setting"},
        {"", true, "abc", "from abc"},  // empty: the file's first key
        {"MyKey", true, "mykey", "from mykey"},
        {"MyKey", false, "MyKey", "<d>"},  // no preferences file: taken as it stands
        {nullptr, false, kInstallLower, "<d>"},
    };
    for (const Case& c : cases) {
        ResetFileSystem();
        UseFolders();
        // Both files stay on disk from the row before, and a row without them must not see the old
        // ones.
        std::remove("assets/install.txt");
        std::remove("user/prefs.dat");
        if (c.install) Put("assets/install.txt", c.install);
        if (c.prefsFile) Put("user/prefs.dat", file);
        InitFileSystem();
        TPrefs prefs;
        EXPECT_EQ(std::string(prefs.GetInstallKey().CStr()), c.key) << (c.install ? c.install : "-");
        EXPECT_EQ(V(prefs, "k", -1), c.value) << (c.install ? c.install : "-");
    }
}

TEST_F(TPrefsTest, ReadOnlyStoreNeverWrites) {
    Put("user/prefs.dat", OtherProgramsFile());
    TPrefs prefs(kDefaultPrefsFile, false);
    EXPECT_FALSE(prefs.IsWritable());
    EXPECT_EQ(V(prefs, "volume", -1), "7");
    // Asks for a save at once, which a read-only store must refuse as it refuses Save below.
    prefs.SetValue(str("volume"), str("9"), -1, true);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(Get("user/prefs.dat") == OtherProgramsFile());

    // There is no such file, which gives an empty store that still reports the name it was given.
    TPrefs named("user:other.dat", false);
    EXPECT_EQ(named.GetFileName(), str("user:other.dat"));
    EXPECT_EQ(named.GetUserCount(), 0);
}

TEST_F(TPrefsTest, SaveReplacesTheFileOrLeavesItWhole) {
    Put("user/prefs.dat", OtherProgramsFile());
    {
        TPrefs prefs;
        prefs.SetValue(str("volume"), str("3"), -1, false);
        std::filesystem::create_directories("user/prefs.dat.tmp");  // blocks the temporary file
        EXPECT_FALSE(prefs.Save());
        EXPECT_TRUE(Get("user/prefs.dat") == OtherProgramsFile());
        std::filesystem::remove("user/prefs.dat.tmp");
        // The failed save has lost nothing in memory: the changed value goes out once the
        // temporary name is free.
        EXPECT_TRUE(prefs.Save());
    }
    TPrefs again;
    EXPECT_EQ(V(again, "volume", -1), "3");
    EXPECT_EQ(LogText(), "ERROR: could not write user:prefs.dat\n");
}

// Each character is XORed in, shifted left by 0, 8, 16 or 24 bits in turn. The fifth one wraps
// round to the lowest byte, 0x61 ^ 0x65 = 0x04, which gives 0x64636204.
TEST_F(TPrefsTest, LegacyChecksumOfHandComputedTexts) {
    // 'a' ^ 'b' << 8 ^ 'c' << 16 ^ 'd' << 24 ^ 'e'
    EXPECT_EQ(LegacyPrefsChecksum(str("abcde")), int32_t(0x64636204));
    // 0x41 ^ 0x4200 ^ (0xFFFFFFFF << 16): a high byte is taken as negative.
    EXPECT_EQ(LegacyPrefsChecksum(str("AB\xFF")), int32_t(0xFFFF4241u));
    EXPECT_EQ(LegacyPrefsChecksum(str()), 0);
}

// The older form: the document's text enciphered in base64 in data1, its
// checksum in data2, both in an unnamed root element.
std::string LegacyFile(const std::string& document, int32_t checksumDelta) {
    TBlowfish cipher{str(kKey)};
    const uint8_t* in = reinterpret_cast<const uint8_t*>(document.data());
    // With no output buffer the call only returns the size needed for the base64 text; the second
    // call fills a buffer of that size and returns 0.
    int32_t need = cipher.Encrypt(in, int32_t(document.size()), nullptr, 0, true);
    std::vector<uint8_t> text(static_cast<size_t>(need));
    EXPECT_EQ(cipher.Encrypt(in, int32_t(document.size()), text.data(), need, true), 0);
    // Taken up to the terminating zero, which must therefore lie within the need bytes.
    std::string base64(reinterpret_cast<const char*>(text.data()));
    // The sum is over the plain document, not the base64 text. A delta other than 0 makes a file
    // that deciphers well but fails its checksum.
    int32_t sum = LegacyPrefsChecksum(str(document.c_str())) + checksumDelta;
    return "<>\n    <data1\n        data=\"" + base64 + "\">\n    </data1>\n    <data2\n        data=\"" +
           std::to_string(sum) + "\">\n    </data2>\n</>\n";
}

// Each install element is a section, and its e children are elements by position: the first is the
// global one, the second is user 0. The backslash before the closing quote belongs to the path and
// does not escape the quote.
const char kLegacyDocument[] =
    "<>\n"
    "    <install\n        qvinstallkey=\"C:\\Game\\\">\n"
    "        <e\n            volume=\"7\">\n        </e>\n"
    "        <e\n            name=\"Bob\"\n            level=\"3\">\n        </e>\n"
    "    </install>\n"
    "    <install\n        qvinstallkey=\"Other\">\n"
    "        <e\n            x=\"y\">\n        </e>\n"
    "    </install>\n"
    "</>\n";

// The same sections with the "install" elements at the top level of the
// document instead of inside an unnamed root element.
const char kLegacyTopLevelDocument[] =
    "<install qvinstallkey=\"C:\\Game\\\"><e volume=\"7\"/><e name=\"Bob\" level=\"3\"/></install>\n"
    "<install qvinstallkey=\"Other\"><e x=\"y\"/></install>\n";

TEST_F(TPrefsTest, LegacyFileWithGoodChecksumIsImportedAndSaved) {
    for (const char* document : {kLegacyDocument, kLegacyTopLevelDocument}) {
        ResetFileSystem();
        UseFolders();
        Put("user/prefs.dat", LegacyFile(document, 0));
        {
            // No call in this scope asks for a save, so importing the older form must itself lead
            // to the new file checked below.
            TPrefs prefs;
            EXPECT_EQ(V(prefs, "volume", -1), "7") << document;
            EXPECT_EQ(V(prefs, "name", 0), "Bob") << document;
            EXPECT_EQ(prefs.GetInt(str("level"), 0, 0), 3) << document;
            // Must hold before the next line, where at() would throw on a missing section.
            ASSERT_EQ(prefs.GetSections().count(str("other")), 1u) << document;
            EXPECT_EQ(prefs.GetSections().at(str("other"))[0].at(str("x")), str("y"));
        }
        // Saved in the chunk form: the current installation, then both
        // sections with their elements and keys in order.
        Bytes expected;
        IKey(expected, kInstallLower);
        IKey(expected, kInstallLower);
        User(expected, 0);
        Kv(expected, "volume", "7");
        User(expected, 1);
        // The document has name before level; the saved file has them in key order.
        Kv(expected, "level", "3");
        Kv(expected, "name", "Bob");
        IKey(expected, "other");
        User(expected, 0);
        Kv(expected, "x", "y");
        EXPECT_TRUE(Get("user/prefs.dat") == expected.Str()) << document;
        EXPECT_FALSE(Exists("user/prefs.dat.bad")) << document;
        TPrefs again;
        EXPECT_EQ(V(again, "name", 0), "Bob") << document;
    }
}

TEST_F(TPrefsTest, LegacyFileWithBadChecksumIsKeptBesideAnEmptyStore) {
    // The checksum is off by one, and nothing else is wrong with the file.
    const std::string damaged = LegacyFile(kLegacyDocument, 1);
    Put("user/prefs.dat", damaged);
    // A copy from an earlier failure is already there and has to give way to the new one.
    Put("user/prefs.dat.bad", "an older copy");
    {
        TPrefs prefs;
        EXPECT_EQ(V(prefs, "volume", -1), "<d>");
        EXPECT_EQ(prefs.GetUserCount(), 0);
    }
    // The original survives byte for byte; the file itself now holds the
    // empty store in the chunk form.
    EXPECT_TRUE(Get("user/prefs.dat.bad") == damaged);
    // Tags are not enciphered, so the first four bytes tell the chunk form from the older one.
    EXPECT_EQ(Get("user/prefs.dat").substr(0, 4), "IKEY");
    EXPECT_EQ(LogText(),
              "ERROR: user:prefs.dat could not be read whole; the original is kept as "
              "user:prefs.dat.bad\n");
    TPrefs again;
    EXPECT_EQ(again.GetUserCount(), 0);
}

// Files of the chunk form that cannot be read to their end are kept before
// the next save can replace them; files read whole leave nothing beside them.
TEST_F(TPrefsTest, ChunkFileThatCannotBeReadWholeIsKept) {
    Bytes good;
    IKey(good, kInstall);
    User(good, 0);
    Kv(good, "a", "1");
    struct Case {
        const char* what;
        std::string file;
        bool bKept;
    };
    // The last row keeps 5 bytes of the 8-byte header, so the file ends inside the length field.
    const Case cases[] = {
        {"whole", good.Str(), false},
        {"first chunk unreadable", Bytes().Text("IKEY").U32(8).Text("garbage!").Str() + good.Str(), true},
        {"bad chunk later", good.Str() + Bytes().Text("XXXX").U32(2).U16(0).Str() + KvChunk("b", "2"), true},
        {"cut in a header", good.Str() + KvChunk("b", "2").substr(0, 5), true},
    };
    for (const Case& c : cases) {
        ResetFileSystem();
        UseFolders();
        // A copy left by the row before would make the check for its absence fail.
        std::remove("user/prefs.dat.bad");
        Put("user/prefs.dat", c.file);
        {
            TPrefs prefs;
            // This save replaces the file, so the copy has to exist by now.
            prefs.SetValue(str("saved"), str("yes"), -1, true);
        }
        EXPECT_EQ(Exists("user/prefs.dat.bad"), c.bKept) << c.what;
        // The copy is the whole file, with the part that could not be read.
        if (c.bKept) EXPECT_TRUE(Get("user/prefs.dat.bad") == c.file) << c.what;
        TPrefs again;
        EXPECT_EQ(V(again, "saved", -1), "yes") << c.what;
    }
    // A read-only store writes nothing, not even the copy.
    ResetFileSystem();
    UseFolders();
    std::remove("user/prefs.dat.bad");
    // The row whose first chunk is unreadable; a writable store would keep a copy of it.
    Put("user/prefs.dat", cases[1].file);
    TPrefs readOnly(kDefaultPrefsFile, false);
    EXPECT_FALSE(Exists("user/prefs.dat.bad"));
}

// Every section and element a file names costs memory even when it holds no
// value: a file of "IKEY" + "USER 1024" pairs (26 bytes each) once made 1,025
// maps per pair. What a file can make is bounded; reading stops at the bound
// with a log line and the store keeps, and can save, what was read.
TEST_F(TPrefsTest, WhatAFileCanMakeIsBounded) {
    auto countElements = [](const TPrefs& prefs) {
        size_t n = 0;
        for (const auto& section : prefs.GetSections()) n += section.second.size();
        return n;
    };
    auto storedBytes = [](const TPrefs& prefs) {
        size_t n = 0;
        for (const auto& section : prefs.GetSections()) {
            for (const TPrefs::Element& element : section.second) {
                for (const auto& pair : element) n += size_t(pair.first.Length() + pair.second.Length());
            }
        }
        return n;
    };
    {
        Bytes b;
        IKey(b, kInstall);
        IKey(b, kInstall);
        User(b, 0);
        Kv(b, "a", "1");
        // Twice the allowed sections, each asking for the highest element and so for 1025 of them.
        // The head has 1 element and three sections bring that to 3076; the fourth would make
        // 4101, so the bound of 4096 elements is met long before the one on sections.
        for (int i = 0; i < 2 * kPrefsMaxSections; ++i) {
            IKey(b, "s" + std::to_string(i));
            User(b, uint32_t(kPrefsMaxElementIndex));
        }
        Put("user/prefs.dat", b);
        TPrefs prefs;
        EXPECT_LE(prefs.GetSections().size(), size_t(kPrefsMaxSections));
        EXPECT_LE(countElements(prefs), size_t(kPrefsMaxElements));
        // Read before the bound was met, so it must still be there.
        EXPECT_EQ(V(prefs, "a", -1), "1");
        EXPECT_NE(LogText().find("ERROR: user:prefs.dat holds more than 4096 elements; the rest of it is not read\n"),
                  std::string::npos)
            << LogText();
        EXPECT_TRUE(prefs.Save());
    }
    {
        // Many sections with one element each stop at the section bound.
        ResetFileSystem();
        UseFolders();
        Bytes b;
        IKey(b, kInstall);
        // One small element each keeps the element count far below its bound, so that only the
        // number of sections can stop the reading.
        for (int i = 0; i < kPrefsMaxSections + 10; ++i) {
            IKey(b, "s" + std::to_string(i));
            User(b, 0);
        }
        Put("user/prefs.dat", b);
        SetLogFolder("log");
        TPrefs prefs;
        EXPECT_EQ(prefs.GetSections().size(), size_t(kPrefsMaxSections));
        EXPECT_NE(LogText().find("holds more than 64 sections"), std::string::npos) << LogText();
    }
    {
        // Values: each chunk may hold almost 4 MiB, the whole store no more
        // than its byte bound.
        ResetFileSystem();
        UseFolders();
        Bytes b;
        IKey(b, kInstall);
        IKey(b, kInstall);
        // The 64 bytes leave room in the chunk for the count, the key, the zeros and the padding.
        const std::string big(kPrefsMaxChunkLength - 64, 'v');
        // The division rounds down, so one more pair already passes the bound; the second leaves a
        // pair over that must stay unread.
        const size_t chunks = kPrefsMaxStoredBytes / big.size() + 2;
        for (size_t i = 0; i < chunks; ++i) {
            // A new element for each pair, because the same key in one element would replace the
            // value instead of adding to the total.
            User(b, uint32_t(i));
            Kv(b, "k", big);
        }
        Put("user/prefs.dat", b);
        SetLogFolder("log");
        TPrefs prefs;
        EXPECT_LE(storedBytes(prefs), kPrefsMaxStoredBytes);
        // A stored pair takes big.size() + 1 bytes, the 1 being the key "k". Reading may stop
        // short of the bound by no more than one such pair.
        EXPECT_GE(storedBytes(prefs), kPrefsMaxStoredBytes - big.size() - 1);
        EXPECT_NE(LogText().find("bytes of keys and values"), std::string::npos) << LogText();
    }
}

TEST_F(TPrefsTest, LegacyFileWithoutKeyIsPlainXml) {
    // Removes the encryption key that the fixture has set; the install key goes too and is set
    // anew.
    ClearSettings();
    SetSetting(str("installkey"), str("k"));
    // Neither cipher nor checksum here: the document stands in the file as it is. Its key "K" has
    // to match the lower-case "k".
    Put("user/prefs.dat", "<>\n<install qvinstallkey=\"K\"><e a=\"1\"/><e b=\"2\"/></install>\n</>\n");
    Put("assets/install.txt", "");
    InitFileSystem();
    TPrefs prefs;
    EXPECT_EQ(prefs.GetInstallKey(), str("k"));
    EXPECT_EQ(V(prefs, "a", -1), "1");
    EXPECT_EQ(V(prefs, "b", 0), "2");
    // The missing key is logged, but the file is read all the same.
    EXPECT_EQ(LogText(), "ERROR: No encryption key set before TPrefs construction!\n");
}

}  // namespace
