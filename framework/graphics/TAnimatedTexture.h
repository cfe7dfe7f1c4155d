// TAnimatedTexture: a sprite sheet as a texture. The sheet is the texture's
// image; the animation record (AnimationFile.h) lists the frames, and drawing
// shows the current frame only, so everything that draws textures (windows,
// sprites, particles) can draw an animation. The animation's script is not
// run here: an animated sprite runs it and sets the frame it shows right
// before it draws; the particle renderer picks a frame per particle.
//
// Animated textures are cached in the asset registry under
// "name:image:mask" (the arguments of Get) by weak reference, like every
// texture. The current frame is shared by every user of one texture.
// Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TANIMATEDTEXTURE_H
#define VELM_FRAMEWORK_GRAPHICS_TANIMATEDTEXTURE_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/str.h"
#include "framework/graphics/AnimationFile.h"
#include "framework/graphics/TTexture.h"

class TAnimatedTexture : public TTexture {
    VELM_CLASS_DECL(TAnimatedTexture)
public:
    // An empty animation (no frames) showing frame 0.
    TAnimatedTexture();
    ~TAnimatedTexture() override;

    // The animation of the file name (name, else name + ".xml", else
    // name + ".anm"); a non-empty image or mask replaces the sheet names the
    // file gives. The sheet is loaded with alpha from the file's folder, else
    // by its bare name. A live texture under the same three names is
    // returned as it is; empty when the file or the sheet cannot be read.
    static std::shared_ptr<TAnimatedTexture> Get(str name, str image = str(), str mask = str());

    // The current frame: its registration point at the position (mirrored
    // with the image), the frame's transform applied before the parameters'
    // one, its rectangle as the source (a given source is taken relative to
    // the frame and cut to it), its alpha multiplied in. Nothing for frame -1.
    void Draw(const TDrawParams& params) override;
    // The current frame's size; 0 without a current frame.
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;

    int32_t GetFrameCount() const { return mRecord.GetFrameCount(); }
    // -1 (none) up to the frame count - 1; other values are ignored.
    void SetFrame(int32_t frame);
    int32_t GetFrame() const { return mFrame; }
    str GetScript() const { return mRecord.script; }
    // The registration point of frame n; (0, 0) when n is not a frame.
    TPoint GetFrameRegistration(int32_t n) const;
    // {x, y, x + w, y + h} of frame n in the sheet; all 0 when n is not a
    // frame.
    void GetFrameRect(TRect& out, int32_t n) const;
    const TAnimationRecord& GetRecord() const { return mRecord; }

private:
    // Reads the file, applies the name arguments and loads the sheet.
    bool Load(str name, str image, str mask);
    bool LoadSheet();
    const TAnimationFrame* CurrentFrame() const;

    TAnimationRecord mRecord;
    int32_t mFrame;
};

typedef std::shared_ptr<TAnimatedTexture> TAnimatedTexturePtr;

#endif  // VELM_FRAMEWORK_GRAPHICS_TANIMATEDTEXTURE_H
