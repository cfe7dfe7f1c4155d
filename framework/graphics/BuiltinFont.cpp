#include "framework/graphics/BuiltinFont.h"

const uint8_t kBuiltinFont[] = {
#include "framework/graphics/BuiltinFontData.inc"
};

const uint32_t kBuiltinFontSize = sizeof(kBuiltinFont);
