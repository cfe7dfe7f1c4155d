/*
 * Draws production bars and animated machines from lists read out of the window description. Init
 * turns the "bars" and "products" tables into plain vectors, with bar rectangles already cut to
 * their level and rates already turned into periods, so Draw does no table access. Movement comes
 * from mElapsed alone: OnTaskAnimate advances it, and Draw takes it modulo a product's period for
 * the slide and the tray angle, and modulo one second for the blinking sign.
 */
#include "game/screens/TFactoryStatus.h"

#include <cstdio>

#include "framework/graphics/TTexture.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowStyle.h"
#include "game/state/ProductionAnim.h"

namespace {

const char kFallbackTexture[] = "temp/error";
// Products slide down to this far above the panel's bottom edge.
const float kBottomMargin = 9.6f;
const float kMissedScale = 0.65f;
const float kTwoPi = 6.28318530718f;
// The starting value of the four bar colours and the default handed to their style lookups in
// Init.
const TVec4 kDefaultColour(0.0f, 0.0f, 0.0f, 1.0f);

// Entry i of the list "key" while it is a table; null after the last one.
TLuaTable* ListEntry(TLuaTable* list, int index) {
    // An entry that is not a table ends the list just as a missing one does, so entries behind it
    // are not read. Its wrapper is deleted here because the callers delete what they get and see
    // null in this case.
    TLuaTable* entry = list->GetTable(static_cast<double>(index));
    if (entry && !entry->IsTable()) {
        delete entry;
        return nullptr;
    }
    return entry;
}

int32_t Truncated(TLuaTable* entry, int index) {
    const double value = entry->GetNumber(static_cast<double>(index), 0.0);
    // Phrased as a negated range test so that NaN, which fails both comparisons, also gives 0.
    // Converting a double outside the int32_t range would be undefined.
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

VELM_CLASS_IMPL_AS(TFactoryStatus, TAnimationWindow, "TFactoryStatus", &TFactoryStatus::Create)

TWindow* TFactoryStatus::Create() { return new TFactoryStatus(); }

TFactoryStatus::TFactoryStatus()
    : TAnimationWindow(kDefaultPeriod),
      mColorLoads(kDefaultColour),
      mColorFull(kDefaultColour),
      mColorMedium(kDefaultColour),
      mColorTrouble(kDefaultColour),
      mBottomLine(0.0f),
      mElapsed(0) {
    for (uint32_t trays = kFewestTrays; trays <= kMostTrays; ++trays) {
        char name[32];
        snprintf(name, sizeof(name), "image/tray%u_mini", trays);
        mTrayImages[trays - kFewestTrays] = GetTexture(name, kFallbackTexture);
    }
    mMissedImage = GetTexture("image/missed_ingredient", kFallbackTexture);
}

TFactoryStatus::~TFactoryStatus() {}

uint32_t TFactoryStatus::PeriodOfRate(int32_t rate) {
    // A period of 0 marks a machine that stands still; Draw tests for it before taking mElapsed
    // modulo the period.
    if (rate <= 0) return 0;
    if (rate <= 20) return 1000;
    if (rate <= 40) return 667;
    if (rate <= 60) return 500;
    return 400;
}

void TFactoryStatus::Init(TWindowStyle* style) {
    TAnimationWindow::Init(style);
    mColorLoads = style->GetRect("colorLoads", kDefaultColour);
    mColorFull = style->GetRect("colorFull", kDefaultColour);
    mColorMedium = style->GetRect("colorMedium", kDefaultColour);
    mColorTrouble = style->GetRect("colorTrouble", kDefaultColour);
    ReadBars(style);
    ReadProducts(style);
    mBottomLine = static_cast<float>(GetHeight()) - kBottomMargin;
}

void TFactoryStatus::ReadBars(TWindowStyle* style) {
    TLuaTable* bars = style->GetTable("bars");
    if (bars == nullptr) return;
    if (bars->IsTable()) {
        for (int i = 1;; ++i) {
            TLuaTable* bar = ListEntry(bars, i);
            if (bar == nullptr) break;
            const int32_t left = Truncated(bar, 1);
            int32_t top = Truncated(bar, 2);
            const int32_t right = Truncated(bar, 3);
            const int32_t bottom = Truncated(bar, 4);
            const float level = static_cast<float>(bar->GetNumber(5.0, 0.0));
            delete bar;
            // The level is kept uncut, while the rectangle uses at most 1, so that a bar is never
            // drawn taller than its full height.
            mBarLevels.push_back(level);
            const float filled = level < 1.0f ? level : 1.0f;
            // Only the top edge moves, so the bar fills from the bottom. With top 10, bottom 110
            // and level 0.25 the new top is 110 - 100 * 0.25 = 85.
            top = static_cast<int32_t>(static_cast<float>(bottom) -
                                       static_cast<float>(bottom - top) * filled);
            mBarRects.push_back(TRect(left, top, right, bottom));
        }
    }
    delete bars;
}

void TFactoryStatus::ReadProducts(TWindowStyle* style) {
    TLuaTable* products = style->GetTable("products");
    if (products == nullptr) return;
    if (products->IsTable()) {
        for (int i = 1;; ++i) {
            TLuaTable* entry = ListEntry(products, i);
            if (entry == nullptr) break;
            TProduct product;
            product.x = static_cast<float>(entry->GetNumber(1.0, 0.0));
            product.y = static_cast<float>(entry->GetNumber(2.0, 0.0));
            const str item = entry->GetString(3.0, str());
            product.period = PeriodOfRate(Truncated(entry, 4));
            const str machine = entry->GetString(5.0, str());
            const int32_t trays = Truncated(entry, 6);
            product.trays = trays < 0 ? 0u : static_cast<uint32_t>(trays);
            delete entry;
            product.item = GetTexture(str("item/") + item, kFallbackTexture);
            product.machine = GetTexture(str("image/machine_") + machine + "_small", kFallbackTexture);
            mProducts.push_back(product);
        }
    }
    delete products;
}

TVec4 TFactoryStatus::BarColor(float level) const {
    // The lower limits are exclusive: a level of exactly 0.75 gets the medium colour and exactly
    // 0.5 the trouble colour.
    if (level >= 1.0f) return mColorLoads;
    if (level > 0.75f) return mColorFull;
    if (level > 0.5f) return mColorMedium;
    return mColorTrouble;
}

const std::shared_ptr<TTexture>* TFactoryStatus::TrayImage(uint32_t trays) const {
    if (trays < kFewestTrays || trays > kMostTrays) return nullptr;
    // Slot 0 holds the image for 2 trays and slot 4 the one for 6, as the constructor filled them.
    return &mTrayImages[trays - kFewestTrays];
}

bool TFactoryStatus::OnTaskAnimate() {
    mElapsed += GetPeriod();
    return TAnimationWindow::OnTaskAnimate();
}

void TFactoryStatus::Draw() {
    TAnimationWindow::Draw();
    TWindowHost* host = GetWindowHost();
    const bool in2d = host->Begin2d();
    for (size_t i = 0; i < mBarRects.size(); ++i) {
        host->FillRect(mBarRects[i], BarColor(mBarLevels[i]), std::shared_ptr<TTexture>());
    }
    // True in the second half of each second: 1700 ms gives 700 / 500 = 1, 1200 ms gives 0.
    const bool blink = (mElapsed % 1000) / 500 == 1;
    const bool animating = IsProductionAnimOn();
    for (const TProduct& product : mProducts) {
        if (!product.item || product.period == 0) continue;
        if (!animating) {
            product.item->DrawAt(product.x, mBottomLine, 1.0f, 1.0f, 0.0f, 0);
            continue;
        }
        // The fraction of the current cycle. With period 1000 and 2250 ms elapsed t is 0.25: a
        // product going from y 100 to 300 is drawn at 150 with scale 0.625, growing to full size
        // as it nears the bottom line.
        const float t = static_cast<float>(mElapsed % product.period) /
                        static_cast<float>(product.period);
        product.item->DrawAt(product.x, product.y + (mBottomLine - product.y) * t, 1.0f,
                             0.5f + t / 2.0f, 0.0f, 0);
    }
    // A second pass, so that machines, trays and signs are painted over the sliding products of
    // all machines, not just their own.
    for (const TProduct& product : mProducts) {
        if (product.machine) product.machine->DrawAt(product.x, product.y, 1.0f, 1.0f, 0.0f, 0);
        const std::shared_ptr<TTexture>* tray = TrayImage(product.trays);
        if (tray && *tray) {
            float angle = 0.0f;
            if (animating && product.period > 0) {
                angle = kTwoPi * static_cast<float>(mElapsed % product.period) /
                        static_cast<float>(product.period);
            }
            (*tray)->DrawAt(product.x, product.y, 1.0f, 1.0f, angle, 0);
        }
        if (product.period == 0 && blink && mMissedImage) {
            mMissedImage->DrawAt(product.x, product.y, 1.0f, kMissedScale, 0.0f, 0);
        }
    }
    if (in2d) host->End2d();
}
