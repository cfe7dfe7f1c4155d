// TTightText ("TightText"): a text window that takes the size of its own
// laid-out glyphs once its layout is complete, so a label's window is
// exactly as large as the text it shows. Only the size changes: position,
// layout box and text stay; later text changes do not resize it again.
// Main thread only.
#ifndef VELM_GAME_SCREENS_TTIGHTTEXT_H
#define VELM_GAME_SCREENS_TTIGHTTEXT_H

#include "framework/windows/TText.h"

class TTightText : public TText {
    VELM_CLASS_DECL(TTightText)

public:
    // The creation function of "TightText"; its address is the class id.
    static TWindow* Create();

    TTightText() : TText(false) {}
    ~TTightText() override;

    // The text window's placement, then the size of the glyphs' extent.
    void PostInit(TWindowStyle* style) override;
};

#endif  // VELM_GAME_SCREENS_TTIGHTTEXT_H
