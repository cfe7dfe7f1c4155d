#include "framework/graphics/TTexture.h"

// Kept apart from TTexture.cpp so that code without a renderer can build keys.
str TextureFileKey(str name, bool alpha, bool mipmap, bool simple) {
    str key = name;
    key.ReplaceAll("\\", "/", str::kAll, 0);
    if (alpha) key += ":a";
    if (mipmap) key += ":m";
    if (simple) key += ":s";
    key += ":tex";
    return key;
}

str TextureMaskKey(str name, str maskName, bool mipmap) {
    str key = name + ":" + maskName;
    if (mipmap) key += ":m";
    key += ":tex";
    return key;
}
