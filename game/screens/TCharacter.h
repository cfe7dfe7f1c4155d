// TCharacter: a story character's portrait ("Character") with an
// expression that follows the character's mood. The layout hands the
// character's script object under "char"; every portrait joins the
// program-wide character list, so SetCharacterMood changes all portraits of
// one character at once. Main thread only.
#ifndef VELM_GAME_SCREENS_TCHARACTER_H
#define VELM_GAME_SCREENS_TCHARACTER_H

#include <cstdint>
#include <memory>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"
#include "game/state/CharacterList.h"

class TTexture;

class TCharacter : public TWindow, public TMoodPortrait {
    VELM_CLASS_DECL(TCharacter)

public:
    // Both thresholds before the description sets them.
    static const uint32_t kDefaultThreshold = 50;

    // The creation function of the window type "Character" (the class id).
    static TWindow* Create();

    // Joins the character list with an empty name and no pictures.
    TCharacter();
    // Leaves the character list.
    ~TCharacter() override;

    // The inherited operation, then the character read from "char".
    void PostInit(TWindowStyle* style) override;
    // The portrait, then the expression over it, each from the window's
    // top-left corner; nothing without a portrait.
    void Draw() override;

    // The expression of mood: displeased at or below the displeased
    // threshold, else pleased at or above the pleased one, else neutral.
    void SetMood(uint32_t mood) override;
    str GetCharacterName() const override { return mName; }

    str GetPortraitPath() const { return mPortraitPath; }
    const std::shared_ptr<TTexture>& GetPortrait() const { return mPortrait; }
    const std::shared_ptr<TTexture>& GetMoodImage() const { return mMoodImage; }
    uint32_t GetPleasedThreshold() const { return mPleased; }
    uint32_t GetDispleasedThreshold() const { return mDispleased; }

private:
    str mName;
    str mPortraitPath;
    std::shared_ptr<TTexture> mPortrait;
    std::shared_ptr<TTexture> mMoodImage;
    uint32_t mPleased;
    uint32_t mDispleased;
};

#endif  // VELM_GAME_SCREENS_TCHARACTER_H
