// TSprite: a drawable node of a sprite tree: an optional image (any texture,
// animated ones included), its own draw parameters, a visibility flag, a
// layer and child sprites kept in layer order. Drawing combines the sprite's
// parameters with its parent's and draws the children with negative layers,
// then the image, then the other children, down to a depth: 0 is the sprite
// alone, each level of children takes one, a negative depth reaches every
// level. The same combination gives the screen bounds and a pixel-exact hit
// test that draws the sprite into a small render texture and reads back the
// one pixel under the point.
//
// Sprites live in shared pointers (Create) and know their own one. A parent
// holds its children; a child's parent pointer does not own. All sprites
// share one 4 x 4 hit-test texture, made by the first pixel test and released
// when the last sprite goes or the renderer is destroyed. Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TSPRITE_H
#define VELM_FRAMEWORK_GRAPHICS_TSPRITE_H

#include <cstdint>
#include <list>
#include <memory>

#include "framework/core/ClassId.h"
#include "framework/core/TRect.h"
#include "framework/graphics/TDrawParams.h"

class TTexture;

// Told when a sprite tree changes what it draws on its own, between the
// draws of its owner (an animation that shows its next frame or fades, a
// child sprite added or removed): the owner asks for a new frame.
class TSpriteWatcher {
public:
    virtual ~TSpriteWatcher();
    virtual void OnSpriteChanged() = 0;
};

class TSprite : public std::enable_shared_from_this<TSprite> {
    VELM_ROOT_CLASS_DECL(TSprite)
public:
    typedef std::list<std::shared_ptr<TSprite>> TChildList;

    // Visible, no image, parameters at (0, 0) with alpha and scale 1.
    explicit TSprite(int32_t layer);
    // Detaches the children (they live on when held elsewhere); the last
    // sprite to go releases the shared hit-test texture.
    virtual ~TSprite();

    // Nothing when not visible. Otherwise, with Q the sprite's parameters
    // combined with parent: children with negative layers (depth != 0), the
    // image, the other children (depth != 0), each child with depth - 1.
    virtual void Draw(const TDrawParams& parent, int32_t depth);
    // Detaches child when it is one of this sprite's children.
    virtual bool RemoveChild(std::shared_ptr<TSprite> child);
    // The screen rectangle of the image under the combined parameters (the
    // inverted kNoBounds without an image), united with the children's down
    // to the depth. Visibility is not looked at.
    virtual TRect& GetBounds(TRect& out, const TDrawParams& parent, int32_t depth);
    virtual void SetImage(std::shared_ptr<TTexture> image);
    // Stable sort of the children by layer, ascending.
    virtual void SortChildren();

    // A new sprite that knows its shared pointer, with image when not empty.
    static std::shared_ptr<TSprite> Create(int32_t layer, std::shared_ptr<TTexture> image);

    // Attaches child at the end of its layer: it leaves its old parent first.
    // Refuses (false) an empty pointer, the sprite itself and any of its
    // ancestors, which would make the tree a cycle.
    bool AddChild(std::shared_ptr<TSprite> child);
    // Clears every child's parent and empties the list.
    void RemoveAllChildren();
    // A new layer re-sorts the parent's children; the same layer does nothing.
    void SetLayer(int32_t layer);
    // Whether the pixel of this sprite (children down to depth included)
    // under point, drawn with parent, has an alpha of at least alphaThreshold.
    // A negative threshold tests the bounds only. False without an image,
    // when not visible, outside the bounds, and when the hit-test texture
    // cannot be drawn into or read.
    bool HitTestPixel(const TPoint& point, const TDrawParams& parent, int32_t alphaThreshold,
                      int32_t depth);

    static bool LayerLess(const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b);
    // Sprites alive now.
    static int32_t GetLiveCount();
    // Whether the shared hit-test texture exists (for tests).
    static bool HasHitTestTexture();
    // Releases the shared hit-test texture (the renderer's destruction does).
    static void ReleaseHitTestTexture();

    // The watcher of this sprite and its descendants (not owned; null for
    // none). Whoever sets it clears it before the watcher goes: the sprite
    // may outlive its owner while its animation holds it.
    void SetWatcher(TSpriteWatcher* watcher) { mWatcher = watcher; }
    TSpriteWatcher* GetWatcher() const { return mWatcher; }
    // Tells the watchers of this sprite and of its ancestors that the picture
    // changed. Called by every change of the image, layer, visibility,
    // children, frame and opacity; a change of the draw parameters through
    // GetParams is the changer's to announce.
    void NotifyChanged();

    TSprite* GetParent() const { return mParent; }
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible);
    int32_t GetLayer() const { return mLayer; }
    std::shared_ptr<TTexture> GetImage() const { return mImage; }
    TDrawParams& GetParams() { return mParams; }
    const TDrawParams& GetParams() const { return mParams; }
    const TChildList& GetChildren() const { return mChildren; }

    // Bounds of a sprite without an image: inverted, so any union replaces
    // them.
    static constexpr int32_t kNoBounds = 10000000;

private:
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Clears every child's parent and empties the list, telling no one.
    void DetachChildren();

    TSprite* mParent;
    TSpriteWatcher* mWatcher;
    bool mVisible;
    int32_t mLayer;
    std::shared_ptr<TTexture> mImage;
    TDrawParams mParams;
    TChildList mChildren;
};

typedef std::shared_ptr<TSprite> TSpritePtr;

#endif  // VELM_FRAMEWORK_GRAPHICS_TSPRITE_H
