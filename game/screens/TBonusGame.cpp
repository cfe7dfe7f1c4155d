/*
 * Runs the crate game from stake to drawn result. PrepareGame deals the amounts out to the crates,
 * SelectPrize opens one and builds its text or devil image, and the 50 ms tick ages opened crates.
 * Draw turns each crate's state and age into fade and scale, so the animation has no other state.
 * PostInit must have placed the crates before one is opened, because the text size and the sparkle
 * position come from their rectangles. One sparkle system serves all the crates.
 */
#include "game/screens/TBonusGame.h"

#include <cstdio>

#include "framework/audio/TSound.h"
#include "framework/core/TRandom15.h"
#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/TScript.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "game/screens/ParticleColor.h"
#include "game/script/BonusGameFunctions.h"
#include "game/services/GameText.h"

namespace {

// Shares of the stake, crate 1 first (they do not add up to 1).
const double kCrateMultipliers[TBonusGame::kCrateCount] = {
    0.435, 0.435, 0.435, 0.4,  0.4,  0.35, 0.35, 0.35, 0.35, 0.35, 0.25, 0.25, 0.25,
    0.25,  0.25,  0.24,  0.24, 0.24, 0.15, 0.15, 0.1,  0.05, 0.0,  0.0,  0.0};

// Amounts are whole hundreds; a crate with a share holds at least this.
const uint32_t kAmountUnit = 100;

const char kSparkleScript[] = "glitz/sparkle.lua";
const char kSparkleTextureGlobal[] = "gSparkleTexture";
const char kSparkleTimeGlobal[] = "gSparkleTime";
const double kSparkleTime = 2.0;
// A money green; the sparkle fades to it at alpha 0.2.
const TVec4 kSparkleStart(21.0f / 255.0f, 143.0f / 255.0f, 27.0f / 255.0f, 1.0f);
const TVec4 kSparkleEnd(21.0f / 255.0f, 143.0f / 255.0f, 27.0f / 255.0f, 0.2f);

const char kAmountFont[] = "fonts/fertigo.mvec";
const int32_t kAmountAlign = 1 + 4;  // centred horizontally and vertically
const int32_t kPickedSize = 16;
const int32_t kRevealedSize = 14;
const TVec4 kPickedColour(0.0f, 0.0f, 0.0f, 1.0f);
const TVec4 kRevealedColour(0.8f, 0.2f, 0.0f, 1.0f);
const float kRevealedDevilScale = 0.25f;

const char kFallbackTexture[] = "temp/error";
const int32_t kEffectsGroup = 1000;

}  // namespace

VELM_CLASS_IMPL_AS(TBonusGame, TWindow, "TBonusGame", &TBonusGame::Create)

TWindow* TBonusGame::Create() { return new TBonusGame(); }

TBonusGame::TBonusGame()
    : mSparkleX(0),
      mSparkleY(0),
      mSparkle(new TLuaParticleSystem()),
      mStartColor(new ParticleColor()),
      mEndColor(new ParticleColor()) {
    // The colour functions and the texture global are set before Load, so the script finds them
    // when it is loaded. Both colours stay at zero until StartSparkle sets them.
    RegisterBonusGameFunctions(this);
    mSparkle->BindParticleFunction(kSparkleStartGlobal, mStartColor);
    mSparkle->BindParticleFunction(kSparkleEndGlobal, mEndColor);
    if (TScript* script = mSparkle->GetScript()) script->SetGlobal(kSparkleTextureGlobal, str("money"));
    mSparkle->Load(kSparkleScript);
}

TBonusGame::~TBonusGame() {
    // The script functions go first, as they are bound to this window. The sparkle system is
    // deleted before the two colours because it still refers to them.
    RemoveBonusGameFunctions();
    delete mSparkle;
    delete mStartColor;
    delete mEndColor;
    for (TCrate& crate : mCrates) TTextBlock::Delete(crate.amountText);
}

void TBonusGame::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mClosedTexture = GetTexture("image/icon_crate", kFallbackTexture);
    mOpenTexture = GetTexture("image/icon_crate_open", kFallbackTexture);
    mFrontTexture = GetTexture("image/icon_crate_front", kFallbackTexture);
    mNoMoneySound = TSound::Get("sfx/crate_no_money.ogg", true, kEffectsGroup);
    mMoneySound = TSound::Get("sfx/crate_with_money.ogg", true, kEffectsGroup);
}

void TBonusGame::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    for (int n = 1; n <= kCrateCount; ++n) {
        TCrate& crate = mCrates[n - 1];
        crate.state = kCrateClosed;
        char name[16];
        snprintf(name, sizeof(name), "select_%d", n);
        TWindow* button = FindChild(name, -1);
        // A crate without a button keeps its default centre of 0, 0 and is still drawn and
        // selectable.
        if (button == nullptr) continue;
        TRect rect;
        button->GetScreenRect(&rect);
        TPoint topLeft(rect.left, rect.top);
        TPoint bottomRight(rect.right, rect.bottom);
        // The button's corners come in screen coordinates, while drawing uses the window's own, so
        // both are converted first. The margin then widens only the sides: a button from x 100 to
        // 160 gives a rectangle from 80 to 180, and the centre stays at 130.
        ScreenToClient(&topLeft);
        ScreenToClient(&bottomRight);
        crate.rect = TRect(topLeft.x - kCrateMargin, topLeft.y, bottomRight.x + kCrateMargin,
                           bottomRight.y);
        crate.centreX = static_cast<float>(crate.rect.left + crate.rect.right) * 0.5f;
        crate.centreY = static_cast<float>(crate.rect.top + crate.rect.bottom) * 0.5f;
    }
    StartAnimation(kTickPeriod, true, true, false);
}

uint32_t TBonusGame::FillCrateAmounts(uint32_t stake, uint32_t amounts[kCrateCount]) {
    uint32_t sum = 0;
    for (int i = 0; i < kCrateCount; ++i) {
        const double m = kCrateMultipliers[i];
        // Adding 0.5 rounds to the nearest whole number, so a product a hair under a full hundred
        // is not cut down a whole unit. For a stake of 1000, the share 0.435 gives 435 and then
        // 400, while 0.05 gives 50, then 0, and is raised to 100. A share of 0 stays at 0.
        uint32_t amount = static_cast<uint32_t>(m * static_cast<double>(stake) + 0.5);
        amount -= amount % kAmountUnit;
        if (amount < kAmountUnit && m > 0.0) amount = kAmountUnit;
        amounts[i] = amount;
        sum += amount;
    }
    return sum;
}

void TBonusGame::ShuffleCrateAmounts(uint32_t amounts[kCrateCount]) {
    // Values only change places, so the amounts and their sum are kept. The partner may be the
    // position itself, which leaves that entry where it is for this step.
    for (int k = 0; k < kCrateCount; ++k) {
        const int j = Random15() % kCrateCount;
        const uint32_t held = amounts[k];
        amounts[k] = amounts[j];
        amounts[j] = held;
    }
}

// Call this before any crate is opened: until then the amounts are 0 and a crate opens as empty.
// Only the amounts are replaced, not states, ages or pictures. The sum is taken before the shuffle
// and still holds after it.
uint32_t TBonusGame::PrepareGame(uint32_t stake) {
    uint32_t amounts[kCrateCount];
    const uint32_t sum = FillCrateAmounts(stake, amounts);
    ShuffleCrateAmounts(amounts);
    for (int i = 0; i < kCrateCount; ++i) mCrates[i].amount = amounts[i];
    return sum;
}

uint32_t TBonusGame::SelectPrize(uint32_t number, bool reveal) {
    if (number < 1 || number > kCrateCount) return 0;
    TCrate& crate = mCrates[number - 1];
    // Opening happens once per crate. A repeated call returns the same amount without restarting
    // the age, the sound or the sparkle.
    if (crate.state != kCrateClosed) return crate.amount;
    crate.state = kCrateOpened;
    if (crate.amount > 0) {
        // With reveal set, a crate opens without sound or sparkle and with smaller text in another
        // colour. A money crate still goes through the opening animation.
        if (!reveal) {
            StartSparkle(static_cast<int>(number));
            if (mMoneySound) mMoneySound->Play(false);
        }
        TTextBlock::Delete(crate.amountText);
        crate.amountText = TTextBlock::Create(
            FormatDollars(crate.amount), crate.rect.right - crate.rect.left,
            crate.rect.bottom - crate.rect.top, kAmountAlign, kAmountFont,
            reveal ? kRevealedSize : kPickedSize, reveal ? kRevealedColour : kPickedColour);
    } else {
        crate.prizeImage = GetTexture("image/whammy_devil", kFallbackTexture);
        if (reveal) {
            // This state keeps the crate out of the ageing in OnTaskAnimate, and DrawCrate then
            // shows a small, still devil without the box.
            crate.state = kCrateRevealedEmpty;
        } else if (mNoMoneySound) {
            mNoMoneySound->Play(false);
        }
    }
    return crate.amount;
}

// Moves the one shared sparkle to this crate, so a second win takes it away from the first. The
// number must already be checked to lie in 1 to 25.
void TBonusGame::StartSparkle(int number) {
    const TCrate& crate = mCrates[number - 1];
    mSparkleX = static_cast<int32_t>(crate.centreX);
    mSparkleY = static_cast<int32_t>(crate.centreY);
    mStartColor->SetColor(kSparkleStart);
    mEndColor->SetColor(kSparkleEnd);
    if (TScript* script = mSparkle->GetScript()) script->SetGlobal(kSparkleTimeGlobal, kSparkleTime);
}

bool TBonusGame::OnTaskAnimate() {
    // Age grows by the fixed tick period, not by measured time, so late ticks slow the animation
    // down instead of making it jump.
    for (TCrate& crate : mCrates) {
        if (crate.state == kCrateOpened) crate.time += kTickPeriod;
    }
    mSparkle->Update(kSparkleStep);
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return true;
}

// The two slopes meet at 1.5: 200 ms gives 1.25, 400 gives 1.5, 600 gives 1.25 again, and from 800
// on the scale rests at 1.
float TBonusGame::AmountScale(uint32_t t) {
    const float ms = static_cast<float>(t);
    if (t <= 400) return 1.0f + ms / 800.0f;
    if (t < kOpenTime) return 1.5f - (ms - 400.0f) / 800.0f;
    return 1.0f;
}

float TBonusGame::DevilScale(uint32_t t) {
    // Folds each second into a rise and a fall: 250 ms and 750 ms both give q = 250 and a scale of
    // 0.75.
    uint32_t q = t % 1000;
    if (q > 500) q = 1000 - q;
    return 0.5f + static_cast<float>(q) / 1000.0f;
}

void TBonusGame::DrawCrate(const TCrate& crate) {
    const float x = crate.centreX;
    const float y = crate.centreY;
    if (crate.state == kCrateClosed) {
        if (mClosedTexture) mClosedTexture->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
        return;
    }
    const float t = static_cast<float>(crate.time);
    // Halfway, at 400 ms, the box has alpha 0.5 and scale 1.25. Past 800 ms alpha goes negative,
    // and the test on showBox then drops the box for good.
    const float alpha = 1.0f - t / static_cast<float>(kOpenTime);
    const float scale = 1.0f + t / (2.0f * static_cast<float>(kOpenTime));
    const bool showBox = alpha > 0.0f && crate.state != kCrateRevealedEmpty;
    if (showBox && mOpenTexture) mOpenTexture->DrawAt(x, y, alpha, scale, 0.0f, 0);
    if (crate.amount > 0 && crate.amountText) {
        crate.amountText->Draw(crate.rect, AmountScale(crate.time), 0, 1.0f,
                               std::shared_ptr<TTexture>());
    } else if (crate.amount == 0 && crate.prizeImage) {
        const float devil =
            crate.state == kCrateRevealedEmpty ? kRevealedDevilScale : DevilScale(crate.time);
        crate.prizeImage->DrawAt(x, y, 1.0f, devil, 0.0f, 0);
    }
    // Drawn after the prize, so the prize appears to sit inside the box between its back and its
    // front.
    if (showBox && mFrontTexture) mFrontTexture->DrawAt(x, y, alpha, scale, 0.0f, 0);
}

void TBonusGame::Draw() {
    TWindow::Draw();
    TWindowHost* host = GetWindowHost();
    const bool in2d = host->Begin2d();
    for (const TCrate& crate : mCrates) DrawCrate(crate);
    // The sparkle comes after the crates and so lies over them. End2d is called only if Begin2d
    // returned true, which leaves a 2D mode opened elsewhere untouched.
    mSparkle->Draw(TVec3(static_cast<float>(mSparkleX), static_cast<float>(mSparkleY), 0.0f));
    if (in2d) host->End2d();
}
