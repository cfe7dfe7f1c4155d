// TBonusGame: the window of the crate bonus game ("BonusGame"). The player
// stakes money and opens crates out of 25; each crate hides a share of the
// stake or nothing. The crates sit where the layout put the buttons
// "select_1" .. "select_25" (each widened by kCrateMargin on both sides).
// A crate opened with money throws a sparkle of money particles
// ("glitz/sparkle.lua", coloured by two ParticleColor functions) and plays
// the money sound; its box grows and fades out over kOpenTime ms and
// uncovers the amount, or the devil when it was empty.
//
// The script functions PrepareGame and SelectPrize are globals of the window
// script bound to the most recently made window; the destructor sets them to
// nil. Main thread only.
#ifndef VELM_GAME_SCREENS_TBONUSGAME_H
#define VELM_GAME_SCREENS_TBONUSGAME_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/windows/TWindow.h"

class ParticleColor;
class TLuaParticleSystem;
class TSound;
class TTextBlock;
class TTexture;

class TBonusGame : public TWindow {
    VELM_CLASS_DECL(TBonusGame)

public:
    static const int kCrateCount = 25;
    // Crate states.
    enum : int32_t { kCrateClosed = 0, kCrateOpened = 1, kCrateRevealedEmpty = 3 };
    static const int32_t kCrateMargin = 20;
    static const uint32_t kTickPeriod = 50;
    // The sparkle runs at twice the wall-clock pace.
    static const int kSparkleStep = 100;
    static const uint32_t kOpenTime = 800;

    struct TCrate {
        int32_t state = kCrateClosed;
        uint32_t amount = 0;
        float centreX = 0.0f;
        float centreY = 0.0f;
        TRect rect;                       // window coordinates
        uint32_t time = 0;                // ms since opening (state 1 only)
        TTextBlock* amountText = nullptr;  // owned
        std::shared_ptr<TTexture> prizeImage;
    };

    // The creation function of the window type "BonusGame" (the class id).
    static TWindow* Create();

    // The crates, the sparkle system with its two colours bound as
    // gSparkleColorStart / gSparkleColorEnd, the script functions, the
    // particle global gSparkleTexture and the particle script.
    TBonusGame();
    ~TBonusGame() override;

    // The inherited operation, then the crate textures and the two sounds.
    void Init(TWindowStyle* style) override;
    // The inherited operation, then the crates placed on their buttons and
    // the 50 ms animation started.
    void PostInit(TWindowStyle* style) override;
    void Draw() override;
    // Opened crates age, the sparkle steps; always true.
    bool OnTaskAnimate() override;

    // --- script functions ----------------------------------------------------
    // Fills the crates' amounts from the stake and shuffles them; answers
    // their sum.
    uint32_t PrepareGame(uint32_t stake);
    // Opens crate number (1-25); answers its amount. A crate already open
    // only answers; a number outside 1-25 answers 0 and changes nothing.
    uint32_t SelectPrize(uint32_t number, bool reveal);

    // The amounts of crates 1-25 for the stake before the shuffle; answers
    // their sum.
    static uint32_t FillCrateAmounts(uint32_t stake, uint32_t amounts[kCrateCount]);
    // Swaps every position in turn with a partner drawn from the shared
    // generator.
    static void ShuffleCrateAmounts(uint32_t amounts[kCrateCount]);
    // The scale of an opened crate's amount text at t ms: up to 1.5 at
    // 400 ms, back to 1 at 800 ms.
    static float AmountScale(uint32_t t);
    // The scale of the devil image at t ms: breathes 0.5 .. 1.0 once a second.
    static float DevilScale(uint32_t t);

    const TCrate& GetCrate(int number) const { return mCrates[number - 1]; }
    int32_t GetSparkleX() const { return mSparkleX; }
    int32_t GetSparkleY() const { return mSparkleY; }
    TLuaParticleSystem* GetSparkleSystem() const { return mSparkle; }
    const ParticleColor* GetStartColor() const { return mStartColor; }
    const ParticleColor* GetEndColor() const { return mEndColor; }

private:
    void StartSparkle(int number);
    void DrawCrate(const TCrate& crate);

    TCrate mCrates[kCrateCount];
    int32_t mSparkleX;
    int32_t mSparkleY;
    TLuaParticleSystem* mSparkle;
    ParticleColor* mStartColor;
    ParticleColor* mEndColor;
    std::shared_ptr<TTexture> mClosedTexture;
    std::shared_ptr<TTexture> mOpenTexture;
    std::shared_ptr<TTexture> mFrontTexture;
    std::shared_ptr<TSound> mNoMoneySound;
    std::shared_ptr<TSound> mMoneySound;
};

#endif  // VELM_GAME_SCREENS_TBONUSGAME_H
