// The program's built-in vector font "__DEFAULT" (MVC4, made by
// tools/make_mvc4.py from DejaVu Sans; its licence is in
// BuiltinFontData.LICENSE.txt).
#ifndef VELM_FRAMEWORK_GRAPHICS_BUILTINFONT_H
#define VELM_FRAMEWORK_GRAPHICS_BUILTINFONT_H

#include <cstdint>

extern const uint8_t kBuiltinFont[];
extern const uint32_t kBuiltinFontSize;

#endif  // VELM_FRAMEWORK_GRAPHICS_BUILTINFONT_H
