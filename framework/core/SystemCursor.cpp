#include "framework/core/SystemCursor.h"

const char kSystemCursorName[] = "__systemcursor__.png";

const unsigned char kSystemCursorPng[] = {
#include "framework/core/SystemCursorImage.inc"
};

const int32_t kSystemCursorPngSize = static_cast<int32_t>(sizeof(kSystemCursorPng));
