// The program's resources as the helper program (built like the game)
// carries them: icon 99 and the version block that the framework reads.
#include "tests/framework/app/win32/AppTestSupport.h"

namespace {
// Looks the name up under language 0409 (US English) and code page 04b0 (Unicode), so a string
// stored only under another pair comes back as "(none)". The value found points into block;
// returning std::string copies it, so the result may outlive block.
std::string VersionString(const std::vector<char>& block, const char* name) {
    std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || value == nullptr) return "(none)";
    return static_cast<const char*>(value);
}
}  // namespace

TEST(ProgramResourcesTest, VersionBlockNamesTheGame) {
    std::string program = apptest::HelperFolder() + "\\app_host.exe";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(program.c_str(), &handle);
    // The size is 0 when the program is missing or has no version block, so the test stops here
    // before an empty buffer is read.
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, block.data()));
    EXPECT_EQ("Velmora", VersionString(block, "ProductName"));
    EXPECT_EQ("velmtwoweb", VersionString(block, "InternalName"));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The major number sits in the high word: MAKELONG(0, 1) is 0x00010000. The structure lies
    // inside block, which must stay alive while fixed is read.
    EXPECT_EQ(MAKELONG(0, 1), static_cast<LONG>(fixed->dwFileVersionMS));  // 1.0
    EXPECT_EQ(0u, fixed->dwFileVersionLS);                                // .0.0
}

TEST(ProgramResourcesTest, Icon99HasALargeAndASmallImage) {
    std::string program = apptest::HelperFolder() + "\\app_host.exe";
    // Loading as a data file gives access to the resources without running the program's code.
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(99), MAKEINTRESOURCEA(14)));  // RT_GROUP_ICON
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(99), IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap;
        ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof(bitmap), &bitmap));
        EXPECT_EQ(size, bitmap.bmWidth);
        EXPECT_EQ(size, bitmap.bmHeight);
        // GetIconInfo hands out its own copies of both bitmaps, so they are deleted here in
        // addition to the icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
