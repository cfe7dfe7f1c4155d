#include <windows.h>

#include "framework/core/files/win32/Win32FilePlatform.h"

#include <gtest/gtest.h>

#include "framework/core/files/TPrefs.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

class Win32FilePlatformTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        UseWin32FilePlatform();
    }
};

TEST_F(Win32FilePlatformTest, PackagesAreMapped) {
    Bytes b;
    b.Text("QVPK").U32(1).U8(5).Text("a.txt").U32(22).U32(4).Text("data");
    Put("assets/p.qvp", b);
    InitFileSystem();
    EXPECT_EQ(ReadVirtual("a.txt"), "data");
    EXPECT_EQ(LogText(), "");

    // The mapping shares read access: the package can be read, not replaced,
    // while it is mapped.
    EXPECT_EQ(Get("assets/p.qvp"), b.Str());
    EXPECT_FALSE(DeleteFileA("assets\\p.qvp"));

    // Files that cannot be mapped: missing, empty.
    const TFilePlatform& platform = GetWin32FilePlatform();
    const uint8_t* view = nullptr;
    uint32_t size = 1;
    EXPECT_EQ(platform.mapFile("assets\\missing.qvp", &view, &size), nullptr);
    Put("empty.bin", "");
    EXPECT_EQ(platform.mapFile("empty.bin", &view, &size), nullptr);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(Win32FilePlatformTest, SaveReplacesAnExistingFile) {
    UseFolders();
    SetSetting(str("encryptionkey"), str("Kq3vTz8Lm2Wx"));
    Put("user/prefs.dat", "old contents");
    {
        TPrefs prefs;
        prefs.SetValue(str("k"), str("v"), -1, false);
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_EQ(Get("user/prefs.dat").substr(0, 4), "IKEY");
    EXPECT_FALSE(Exists("user/prefs.dat.tmp"));
    TPrefs again;
    EXPECT_EQ(again.GetValue(str("k"), str(), -1), str("v"));

    // Replacing fails while the old file is open without delete sharing;
    // the old file is then kept whole and the temporary file removed.
    HANDLE locked = CreateFileA("user\\prefs.dat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    std::string before = Get("user/prefs.dat");
    EXPECT_FALSE(WriteFileReplacing(str("user:prefs.dat"), "new", 3));
    CloseHandle(locked);
    EXPECT_EQ(Get("user/prefs.dat"), before);
    EXPECT_FALSE(Exists("user/prefs.dat.tmp"));
}

}  // namespace
