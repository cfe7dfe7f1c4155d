/*
 * Checks the character portrait window: which expression picture a mood selects, how
 * SetCharacterMood finds the windows of a character by name, and how size, drawing and missing
 * pictures are handled. Each test builds its windows from a script dialog and reads the chosen
 * expression back from the name of the mood texture. The windows enter a shared character list
 * when created and leave it when deleted, and SetCharacterMood works across all those with the
 * given name.
 */
#include "game/screens/TCharacter.h"

#include <string>

#include "game/state/CharacterList.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class TCharacterTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // The picture sizes matter to the tests: the portrait's 80 x 120 sets how far a window
        // grows, and both sizes decide the centres at which the pictures are drawn.
        AddTexture("temp/temp_char", 10, 10);
        AddTexture("characters/gambler", 80, 120);
        for (const char* mood : {"_displeased", "_neutral", "_pleased"}) {
            AddTexture(std::string("characters/gambler") + mood, 40, 20);
        }
        script->AddWindowType("Character", &TCharacter::Create);
    }

    // The description goes straight after the name field, so it must be empty or start with a
    // comma.
    TCharacter* Make(const std::string& name, const std::string& description) {
        Run("MakeDialog({ Character({name = '" + name + "'" + description + "}) })");
        return static_cast<TCharacter*>(screen->FindChild(name.c_str(), -1));
    }

    // Cuts from the last underscore: "characters/gambler_pleased" gives "_pleased". A name without
    // one comes back whole.
    static std::string Mood(const TCharacter* character) {
        std::string name = TextureName(character->GetMoodImage());
        const size_t cut = name.rfind('_');
        return cut == std::string::npos ? name : name.substr(cut);
    }
};

// Both limits belong to the outer expressions: 30 and below is displeased, 70 and above is
// pleased, and 31 to 69 is neutral. The last case is above the signed 32-bit range, so a signed
// comparison would take it for a negative mood.
TEST_F(TCharacterTest, ThresholdsPickTheExpression) {
    TCharacter* c = Make("c", ", char = {name = 'Gambler', appearance = 'gambler',"
                              " kDefault = 70, kAngry = 30, mood = 10}");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ("Gambler", std::string(c->GetCharacterName().CStr()));
    EXPECT_EQ("_displeased", Mood(c));
    const struct {
        uint32_t mood;
        const char* expression;
    } cases[] = {{0, "_displeased"}, {30, "_displeased"}, {31, "_neutral"},
                 {69, "_neutral"},   {70, "_pleased"},    {4000000000u, "_pleased"}};
    for (const auto& test : cases) {
        c->SetMood(test.mood);
        EXPECT_EQ(test.expression, Mood(c)) << test.mood;
    }
}

// With both thresholds at 50 no mood lies between them. At exactly 50 both conditions hold and
// displeased wins.
TEST_F(TCharacterTest, DefaultThresholdsNeverLookNeutral) {
    TCharacter* c = Make("c", ", char = {name = 'gambler'}");
    EXPECT_EQ(50u, c->GetPleasedThreshold());
    EXPECT_EQ(50u, c->GetDispleasedThreshold());
    EXPECT_EQ("characters/gambler", std::string(c->GetPortraitPath().CStr()));
    EXPECT_EQ("_displeased", Mood(c));  // the mood starts at 50
    c->SetMood(51);
    EXPECT_EQ("_pleased", Mood(c));
}

TEST_F(TCharacterTest, SetCharacterMoodReachesEveryPortraitOfTheCharacter) {
    const std::string description =
        ", char = {name = 'Gambler', appearance = 'gambler', kDefault = 70, kAngry = 30}";
    TCharacter* first = Make("first", description);
    TCharacter* second = Make("second", description);
    TCharacter* other = Make("other", ", char = {name = 'Captain', appearance = 'gambler'}");
    EXPECT_EQ(3u, GetCharacterList().size());
    SetCharacterMood("Gambler", 80);
    EXPECT_EQ("_pleased", Mood(first));
    EXPECT_EQ("_pleased", Mood(second));
    // This one has the default thresholds and starts at 50, so it stays displeased; sharing the
    // appearance is not enough to be reached.
    EXPECT_EQ("_displeased", Mood(other));
    // A match would turn the portraits neutral, as 50 lies between 30 and 70.
    SetCharacterMood("gambler", 50);  // names match exactly
    EXPECT_EQ("_pleased", Mood(first));
    first->GetParent()->RemoveChild(first);
    delete first;
    EXPECT_EQ(2u, GetCharacterList().size());
    // Runs after one portrait is gone: the list must no longer hold the deleted window, while the
    // remaining one still changes.
    SetCharacterMood("Gambler", 40);
    EXPECT_EQ("_neutral", Mood(second));
}

// Width and height grow separately, each to the larger of window and portrait: 50 x 200 with a
// portrait of 80 x 120 becomes 80 x 200, and 100 x 150 stays.
TEST_F(TCharacterTest, TheWindowGrowsToThePortraitOnly) {
    TCharacter* small = Make("small", ", w = 50, h = 200, char = {name = 'g', appearance = 'gambler'}");
    EXPECT_EQ(80, small->GetWidth());
    EXPECT_EQ(200, small->GetHeight());
    TCharacter* large = Make("large", ", w = 100, h = 150, char = {name = 'g', appearance = 'gambler'}");
    EXPECT_EQ(100, large->GetWidth());
    EXPECT_EQ(150, large->GetHeight());
}

TEST_F(TCharacterTest, DrawsThePortraitThenTheExpressionFromTheCorner) {
    TCharacter* c = Make("c", ", char = {name = 'g', appearance = 'gambler', mood = 90}");
    TakeDraws();
    c->Draw();
    // Recorded positions are picture centres: 80 x 120 in the top left corner gives 40,60 and 40 x
    // 20 gives 20,10. The order counts, since the expression has to cover the portrait.
    EXPECT_EQ((std::vector<std::string>{"characters/gambler 40,60 1 1 0",
                                        "characters/gambler_pleased 20,10 1 1 0"}),
              TakeDraws());
}

TEST_F(TCharacterTest, MissingPicturesAndDescriptionFallBack) {
    TCharacter* unknown = Make("unknown", ", char = {name = 'Stranger'}");
    EXPECT_EQ("temp/temp_char", TextureName(unknown->GetPortrait()));
    EXPECT_EQ("temp/error", TextureName(unknown->GetMoodImage()));
    // No "char": no name, no pictures, nothing drawn.
    TCharacter* bare = Make("bare", "");
    EXPECT_TRUE(bare->GetCharacterName().IsEmpty());
    EXPECT_FALSE(bare->GetPortrait());
    TakeDraws();
    bare->Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

}  // namespace
