// The program-wide state the game's script library acts on: character list,
// production and rollover flags, the world map's ports and colour mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/CharacterList.h"
#include "game/state/MapState.h"
#include "game/state/ProductionAnim.h"
#include "game/state/RolloverState.h"

namespace {

// A portrait that records the moods it was given and may leave the list
// when it is told a mood (as a window deleted by a mood change would).
class RecordingPortrait : public TMoodPortrait {
public:
    explicit RecordingPortrait(const char* name, std::vector<std::string>* journal)
        : mName(name), mJournal(journal) {
        JoinCharacterList(this);
    }
    ~RecordingPortrait() { LeaveCharacterList(this); }
    str GetCharacterName() const override { return mName; }
    void SetMood(uint32_t mood) override {
        mJournal->push_back(std::string(mName.CStr()) + "#" + std::to_string(id) + " " +
                            std::to_string(mood));
        if (leaveOther != nullptr) LeaveCharacterList(leaveOther);
    }

    int id = 0;
    TMoodPortrait* leaveOther = nullptr;

private:
    str mName;
    std::vector<std::string>* mJournal;
};

TEST(CharacterListTest, MoodReachesEveryPortraitOfThatCharacterInListOrder) {
    std::vector<std::string> journal;
    RecordingPortrait a("gambler", &journal), b("baker", &journal), c("gambler", &journal);
    a.id = 1;
    c.id = 3;
    SetCharacterMood("gambler", 80);
    EXPECT_EQ((std::vector<std::string>{"gambler#1 80", "gambler#3 80"}), journal);

    journal.clear();
    SetCharacterMood("Gambler", 10);  // exact comparison
    SetCharacterMood("nobody", 10);
    EXPECT_TRUE(journal.empty());
}

TEST(CharacterListTest, PortraitsLeaveOnDestructionAndAnEmptyNameMatchesUnnamedOnes) {
    std::vector<std::string> journal;
    {
        RecordingPortrait gone("gambler", &journal);
        EXPECT_EQ(1u, GetCharacterList().size());
    }
    EXPECT_TRUE(GetCharacterList().empty());
    SetCharacterMood("gambler", 5);
    EXPECT_TRUE(journal.empty());

    RecordingPortrait unnamed("", &journal);
    SetCharacterMood("", 7);
    EXPECT_EQ((std::vector<std::string>{"#0 7"}), journal);
}

TEST(CharacterListTest, APortraitThatLeavesDuringTheWalkIsNotReached) {
    std::vector<std::string> journal;
    RecordingPortrait first("cook", &journal), second("cook", &journal);
    second.id = 2;
    first.leaveOther = &second;
    SetCharacterMood("cook", 60);
    EXPECT_EQ((std::vector<std::string>{"cook#0 60"}), journal);
    first.leaveOther = nullptr;
}

TEST(GameFlagsTest, ProductionOffAndRolloversOnAtStartThenSwitched) {
    EXPECT_FALSE(IsProductionAnimOn());
    StartProductionAnim();
    EXPECT_TRUE(IsProductionAnimOn());
    StopProductionAnim();
    EXPECT_FALSE(IsProductionAnimOn());

    EXPECT_TRUE(AreRolloversEnabled());
    EnableRollovers(false);
    EXPECT_FALSE(AreRolloversEnabled());
    EnableRollovers(true);
    EXPECT_TRUE(AreRolloversEnabled());
}

TEST(MapStateTest, ResetColorMapEmptiesThePortsAndReleasesTheMask) {
    EXPECT_TRUE(GetVisitedPorts().empty());
    EXPECT_FALSE(GetColorMask());
    SetVisitedPorts({"Lisbon", "Genoa"});
    auto mask = std::make_shared<int>(1);
    // Any shared object stands for the mask: the state only holds it.
    SetColorMask(std::shared_ptr<TTexture>(mask, reinterpret_cast<TTexture*>(mask.get())));
    EXPECT_EQ(2, mask.use_count());
    ASSERT_EQ(2u, GetVisitedPorts().size());
    EXPECT_STREQ("Genoa", GetVisitedPorts()[1].CStr());

    ResetColorMap();
    EXPECT_TRUE(GetVisitedPorts().empty());
    EXPECT_FALSE(GetColorMask());
    EXPECT_EQ(1, mask.use_count());
}

}  // namespace
