// TFactoryStatus: the factories page's panel ("FactoryStatus"): one bar per
// line of production, filled from its bottom to its level and coloured by
// it, and for each machine its picture, its turning trays and the product
// it makes, which slides down to the panel's bottom line while the
// program-wide production animation runs (ProductionAnim.h). A machine that
// stands still shows a blinking missed-ingredient sign. The bars and
// machines are read once from the description; the panel animates every
// 50 ms. Main thread only.
#ifndef VELM_GAME_SCREENS_TFACTORYSTATUS_H
#define VELM_GAME_SCREENS_TFACTORYSTATUS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"
#include "framework/windows/TAnimationWindow.h"

class TTexture;

class TFactoryStatus : public TAnimationWindow {
    VELM_CLASS_DECL(TFactoryStatus)

public:
    static const uint32_t kDefaultPeriod = 50;
    // Tray images exist for these counts.
    static const uint32_t kFewestTrays = 2;
    static const uint32_t kMostTrays = 6;

    struct TProduct {
        std::shared_ptr<TTexture> machine;
        std::shared_ptr<TTexture> item;
        uint32_t trays = 0;
        float x = 0.0f;
        float y = 0.0f;
        uint32_t period = 0;  // ms; 0: the machine stands still
    };

    // The creation function of the window type "FactoryStatus" (the class id).
    static TWindow* Create();

    // A 50 ms animation window; loads the tray and missed-ingredient images.
    TFactoryStatus();
    ~TFactoryStatus() override;

    // The animation window's keys, then the colours, "bars" and "products",
    // and the bottom line.
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // elapsed grows by the period, then the animation window's tick.
    bool OnTaskAnimate() override;

    // The production period of a rate: 0 still, then 1000, 667, 500, 400 ms.
    static uint32_t PeriodOfRate(int32_t rate);
    // The colour of a bar at the level.
    TVec4 BarColor(float level) const;

    const std::vector<TRect>& GetBarRects() const { return mBarRects; }
    const std::vector<float>& GetBarLevels() const { return mBarLevels; }
    const std::vector<TProduct>& GetProducts() const { return mProducts; }
    float GetBottomLine() const { return mBottomLine; }
    uint32_t GetElapsed() const { return mElapsed; }

private:
    void ReadBars(TWindowStyle* style);
    void ReadProducts(TWindowStyle* style);
    // The tray image of a count, or none outside 2-6.
    const std::shared_ptr<TTexture>* TrayImage(uint32_t trays) const;

    TVec4 mColorLoads;
    TVec4 mColorFull;
    TVec4 mColorMedium;
    TVec4 mColorTrouble;
    std::vector<TRect> mBarRects;
    std::vector<float> mBarLevels;
    std::vector<TProduct> mProducts;
    std::shared_ptr<TTexture> mTrayImages[kMostTrays - kFewestTrays + 1];
    std::shared_ptr<TTexture> mMissedImage;
    float mBottomLine;
    uint32_t mElapsed;
};

#endif  // VELM_GAME_SCREENS_TFACTORYSTATUS_H
