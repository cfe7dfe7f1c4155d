/*
 * Puts recording functions in place of the message box and the process end, so both calls can be
 * checked without a dialog or an exit. Each setter returns the hook it replaces; the test uses
 * that to restore the earlier hook and to confirm that its own was installed.
 */
#include "framework/core/win32/AppSeams.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string gShownText;
UINT gShownType = 0;
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
    gShownText = std::string(caption) + ": " + text;
    gShownType = type;
    return IDOK;
}

int gEndedWith = 0;
void RecordEnd(int code) { gEndedWith = code; }
}  // namespace

TEST(AppSeamsTest, HooksReplaceTheMessageBoxAndTheProcessEnd) {
    TMessageBoxHook previousBox = SetMessageBoxHook(&RecordBox);
    EXPECT_EQ(IDOK, ShowMessageBox(nullptr, "text", "Error", MB_ICONEXCLAMATION));
    EXPECT_EQ("Error: text", gShownText);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), gShownType);
    EXPECT_EQ(&RecordBox, SetMessageBoxHook(previousBox));

    TEndProcessHook previousEnd = SetEndProcessHook(&RecordEnd);
    EndProcess(-1);  // returns: the hook did not end the process
    EXPECT_EQ(-1, gEndedWith);
    EXPECT_EQ(&RecordEnd, SetEndProcessHook(previousEnd));
}
