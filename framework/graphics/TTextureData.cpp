/*
 * Turns a texture name into a filled device surface: option words go into the flags, a missing
 * extension is tried by calling Load again, the image and its optional mask are decoded, and the
 * pixels go through the virtual CreateSurface and SetPixels. The owner sets mFlags beforehand,
 * because Load only adjusts them. The names are stored last, once everything else has succeeded,
 * so a failed load keeps the earlier ones.
 */
#include "framework/graphics/TTextureData.h"

#include <cstring>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/graphics/ImageLoaders.h"
#include "framework/graphics/TTexture.h"

namespace {

// Option words after the last "?" of a texture name, found anywhere in the
// option text.
void ApplyOptionWords(const char* options, uint8_t& flags) {
    // The words add up, so "?slowmipmap" sets slow, simple and mipmap. Only "alpha" also clears a
    // bit, which stops the PNG branch of Load from overruling it.
    if (std::strstr(options, "slow")) flags |= kTextureSlow | kTextureSimple;
    if (std::strstr(options, "simple")) flags |= kTextureSimple;
    if (std::strstr(options, "alpha")) flags = (flags | kTextureAlpha) & ~kTextureAlphaFromImage;
    if (std::strstr(options, "mipmap")) flags |= kTextureMipmap;
}

bool NamesPng(const std::string& name) { return name.find(".png") != std::string::npos; }
bool NamesJpeg(const std::string& name) { return name.find(".jpg") != std::string::npos; }

// One decoded image; the buffer is freed with the object.
struct TDecoded {
    void* pixels = nullptr;
    int width = 0, height = 0, side = 0, alpha = 0;
    ~TDecoded() { FreeImageBuffer(pixels); }
};

// Decodes name by the extension it holds; false for neither extension.
bool Decode(const std::string& name, TDecoded& out) {
    if (NamesPng(name))
        return LoadPngImage(name.c_str(), &out.pixels, &out.width, &out.height, &out.side,
                            &out.alpha);
    if (NamesJpeg(name))
        return LoadJpegImage(name.c_str(), &out.pixels, &out.width, &out.height, &out.side);
    return false;
}

// Gives 32 for 30 and for 32, and 1 for 0. The bound at 0x80000000 stops the shift before p would
// become 0 and the loop endless.
uint32_t PowerOfTwoAtLeast(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace

TTextureData::TTextureData()
    : mWidth(0),
      mHeight(0),
      mSurfaceWidth(0),
      mSurfaceHeight(0),
      mOffsetX(0),
      mOffsetY(0),
      mFlags(0) {}

TTextureData::~TTextureData() {}

bool TTextureData::Load(const char* nameArg, const char* maskArg) {
    if (!nameArg) return false;
    std::string name(nameArg);
    std::string options;
    size_t question = name.rfind('?');
    if (question != std::string::npos) {
        options = name.substr(question);
        name.erase(question);
        ApplyOptionWords(options.c_str(), mFlags);
    }
    if (!FileExists(name.c_str())) {
        if (NamesPng(name) || NamesJpeg(name)) return false;
        // The options go back on behind the extension, so the nested call parses and stores the
        // full name: "hero?alpha" ends up as "hero.png?alpha" in mFileName.
        std::string png = name + ".png" + options;
        if (Load(png.c_str(), maskArg)) return true;
        std::string jpg = name + ".jpg" + options;
        return Load(jpg.c_str(), maskArg);
    }

    TDecoded image;
    if (!Decode(name, image)) return false;
    if (NamesPng(name) && (mFlags & kTextureAlphaFromImage)) {
        mFlags = image.alpha ? (mFlags | kTextureAlpha) : (mFlags & ~kTextureAlpha);
    }

    if (maskArg) {
        std::string mask(maskArg);
        if (!FileExists(mask.c_str())) {
            // The nested calls decode the image again, so this copy is freed first; the null keeps
            // the destructor from freeing it twice.
            FreeImageBuffer(image.pixels);
            image.pixels = nullptr;
            if (NamesPng(mask) || NamesJpeg(mask)) return false;
            std::string jpg = mask + ".jpg";
            if (Load(name.c_str(), jpg.c_str())) return true;
            std::string png = mask + ".png";
            return Load(name.c_str(), png.c_str());
        }
        if (NamesPng(mask) || NamesJpeg(mask)) {
            TDecoded maskImage;
            if (!Decode(mask, maskImage)) return false;
            // A mask of another side is ignored without an error, and the image keeps its decoded
            // alpha.
            if (maskImage.side == image.side) {
                uint8_t* to = static_cast<uint8_t*>(image.pixels);
                const uint8_t* from = static_cast<const uint8_t*>(maskImage.pixels);
                size_t count = static_cast<size_t>(image.side) * image.side;
                for (size_t i = 0; i < count; ++i) to[i * 4 + 3] = from[i * 4 + 2];
            }
        }
    }

    // SetPixels reads rows of w pixels, so w has to be the side of the decoded buffer; only the
    // height may shrink. A 100 x 30 image in a buffer of side 128 gets a 128 x 32 surface with
    // offsets 14 and 1.
    uint32_t w = static_cast<uint32_t>(image.side);
    uint32_t h = (!(mFlags & kTextureSimple) && RequiresSquareTextures())
                     ? w
                     : PowerOfTwoAtLeast(static_cast<uint32_t>(image.height));
    if ((w > kMaxTextureSide || h > kMaxTextureSide) && !(mFlags & kTextureSlow)) return false;
    if (!CreateSurface(w, h)) return false;
    mOffsetX = static_cast<int32_t>((w - static_cast<uint32_t>(image.width)) / 2);
    mOffsetY = static_cast<int32_t>((h - static_cast<uint32_t>(image.height)) / 2);
    mWidth = static_cast<uint32_t>(image.width);
    mHeight = static_cast<uint32_t>(image.height);
    // A surface deferred by a coming restore is filled by the restore walk,
    // which loads again from the names stored here.
    if (HasSurface() && !SetPixels(w, h, image.pixels)) return false;
    if (maskArg) mMaskName = str(maskArg);
    mFileName = str(nameArg);
    return true;
}
