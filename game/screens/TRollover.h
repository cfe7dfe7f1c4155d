// TRollover ("Rollover"): an invisible hot spot. While the mouse moves over
// it (or over one of its areas) it opens a popup built from its layout text
// near the mouse, on the top modal window; clicking the popup runs the
// rollover's command. Rollovers without areas obey the program-wide
// rollovers-enabled flag; those with areas always react. Main thread only.
#ifndef VELM_GAME_SCREENS_TROLLOVER_H
#define VELM_GAME_SCREENS_TROLLOVER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TRect.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TLuaFunction;

class TRollover : public TWindow {
    VELM_CLASS_DECL(TRollover)

public:
    // The creation function of "Rollover"; its address is the class id.
    static TWindow* Create();

    TRollover();
    ~TRollover() override;

    // Reads "xOffset", "yOffset", "xAbsolute", "yAbsolute", "rolloverSound",
    // "contents", "command" and "area".
    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    // The hover test: opens the popup and answers true when hot.
    bool OnMouseMove(TPoint* point) override;

    const std::vector<TRect>& GetAreas() const { return mAreas; }

private:
    std::vector<TRect> mAreas;
    int32_t mXOffset;
    int32_t mYOffset;
    int32_t mXAbsolute;
    int32_t mYAbsolute;
    str mContents;
    std::shared_ptr<TLuaFunction> mCommand;
    str mRolloverSound;
};

#endif  // VELM_GAME_SCREENS_TROLLOVER_H
