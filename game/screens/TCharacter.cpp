/*
 * Shows a character's portrait with a mood picture laid over it. PostInit reads the script table,
 * stores the picture path and thresholds, and only then calls SetMood, which depends on both.
 * Later mood changes come through the same method and swap just the overlay.
 */
#include "game/screens/TCharacter.h"

#include "framework/graphics/TTexture.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {
const char kPortraitFolder[] = "characters/";
const char kPortraitFallback[] = "temp/temp_char";
const char kMoodFallback[] = "temp/error";
const double kDefaultMood = 50;

uint32_t ToUnsigned(double value) {
    // Written as a negated test so that NaN also gives 0. The limits keep the cast in range: -3
    // gives 0, 62.9 gives 62, and huge values stop at the maximum.
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

// Draws texture with its top-left corner at the window's origin.
void DrawFromCorner(const std::shared_ptr<TTexture>& texture) {
    // DrawAt takes the centre, so a 120 by 200 picture is placed at 60, 100.
    texture->DrawAt(static_cast<float>(texture->GetWidth()) * 0.5f,
                    static_cast<float>(texture->GetHeight()) * 0.5f, 1.0f, 1.0f, 0.0f, 0);
}
}  // namespace

VELM_CLASS_IMPL_AS(TCharacter, TWindow, "TCharacter", &TCharacter::Create)

TWindow* TCharacter::Create() { return new TCharacter(); }

TCharacter::TCharacter() : mPleased(kDefaultThreshold), mDispleased(kDefaultThreshold) {
    JoinCharacterList(this);
}

TCharacter::~TCharacter() { LeaveCharacterList(this); }

void TCharacter::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    TLuaTable* character = style->GetTable("char");
    if (character == nullptr) return;
    if (character->IsTable()) {
        mName = character->GetString("name", "error");
        mPortraitPath = str(kPortraitFolder) + character->GetString("appearance", mName);
        mPortrait = GetTexture(mPortraitPath, kPortraitFallback);
        mPleased = ToUnsigned(character->GetNumber("kDefault", mPleased));
        mDispleased = ToUnsigned(character->GetNumber("kAngry", mDispleased));
        SetMood(ToUnsigned(character->GetNumber("mood", kDefaultMood)));
        if (mPortrait) {
            const int32_t width = mPortrait->GetWidth();
            const int32_t height = mPortrait->GetHeight();
            // The window only grows to fit the portrait; a larger size from the layout is kept.
            SetSize(width > GetWidth() ? width : GetWidth(), height > GetHeight() ? height : GetHeight());
        }
    }
    // The table object belongs to this method and is released even when it holds no table.
    delete character;
}

void TCharacter::SetMood(uint32_t mood) {
    // The displeased test comes first and wins a tie: with both thresholds at 50, mood 50 is
    // displeased and 51 pleased. With 30 and 70, moods 31 to 69 are neutral.
    const char* suffix = mood <= mDispleased ? "_displeased"
                         : mood >= mPleased  ? "_pleased"
                                             : "_neutral";
    mMoodImage = GetTexture(mPortraitPath + suffix, kMoodFallback);
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
}

void TCharacter::Draw() {
    if (mPortrait) {
        TWindowHost* host = GetWindowHost();
        const bool in2d = host->Begin2d();
        DrawFromCorner(mPortrait);
        if (mMoodImage) DrawFromCorner(mMoodImage);
        if (in2d) host->End2d();
    }
    TWindow::Draw();
}
