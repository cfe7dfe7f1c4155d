// TRectangle ("Rectangle"): a filled, optionally translucent rectangle that
// can wrap its children with a margin. Screens use it for panels, entry-field
// backgrounds and popup frames. Takes every mouse move (so a panel stops
// hot spots under it). Main thread only.
#ifndef VELM_GAME_SCREENS_TRECTANGLE_H
#define VELM_GAME_SCREENS_TRECTANGLE_H

#include <cstdint>

#include "framework/core/TVec.h"
#include "framework/graphics/TVertexList.h"
#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowSpider.h"

class TRectangle : public TWindow {
    VELM_CLASS_DECL(TRectangle)

public:
    // The creation function of "Rectangle"; its address is the class id.
    static TWindow* Create();

    // White, opaque, no vertices yet.
    TRectangle();
    ~TRectangle() override;

    // "color" {r, g, b, a}; "inset" >= 0 wraps the children with that margin;
    // "alpha" (default the colour's a). The translucent strip is made here,
    // once, at the size the window has now.
    void PostInit(TWindowStyle* style) override;
    // alpha exactly 1: an opaque fill of the current size; between 0 and 1:
    // the translucent strip with a material of the colour; 0 or less: nothing.
    void Draw() override;
    bool OnMouseMove(TPoint* point) override;

    float GetAlpha() const { return mAlpha; }
    // Popups fade their rectangles through this; a change marks the frame
    // dirty.
    void SetAlpha(float alpha);
    const TVec4& GetColor() const { return mColor; }
    const TUnlitVertex* GetVertices() const { return mVertices; }

private:
    void MakeVertices();

    TVec4 mColor;
    TUnlitVertex mVertices[4];
    float mAlpha;
};

#endif  // VELM_GAME_SCREENS_TRECTANGLE_H
