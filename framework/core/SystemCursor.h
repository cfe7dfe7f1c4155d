// The built-in cursor image: a 32 x 32 RGB PNG of an arrow (tip at (2, 2)) on
// opaque magenta, the software cursor's colour key; drawn by
// tools/make_cursor.py. The application object registers it as a
// memory file and loads it as the default cursor when the game sets none.
#ifndef VELM_FRAMEWORK_CORE_SYSTEMCURSOR_H
#define VELM_FRAMEWORK_CORE_SYSTEMCURSOR_H

#include <cstdint>

// The memory-file name under which the image is registered.
extern const char kSystemCursorName[];
extern const unsigned char kSystemCursorPng[];
extern const int32_t kSystemCursorPngSize;

#endif  // VELM_FRAMEWORK_CORE_SYSTEMCURSOR_H
