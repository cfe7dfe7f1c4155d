// TDiceGame: the window of the dice mini-game ("DiceGame"). Four dice for
// the player (0-3) and four for the character (4-7), each shown in an image
// child "die_0" .. "die_7". Rolling dice change face every 100 ms; one die
// settles every 800 ms of rolling (or at once on StopOne), and the script
// global gDiceRollCount tells the scripts how many have settled.
//
// The rolling time is never reset: the second phase (RollSecond) continues
// the schedule where the first (RollFirst) ended, so one window plays one
// game. The five script functions are globals of the window script bound to
// the most recently made dice window; the destructor sets them to nil.
// Main thread only.
#ifndef VELM_GAME_SCREENS_TDICEGAME_H
#define VELM_GAME_SCREENS_TDICEGAME_H

#include <cstdint>
#include <memory>

#include "framework/windows/TWindow.h"

class TTexture;

class TDiceGame : public TWindow {
    VELM_CLASS_DECL(TDiceGame)

public:
    static const int kDiceCount = 8;
    static const int kFaceCount = 6;
    // A face changes every kRollPeriod ms; a die settles every kSettleTime.
    static const uint32_t kRollPeriod = 100;
    static const uint32_t kSettleTime = 800;

    // The creation function of the window type "DiceGame" (the class id).
    static TWindow* Create();

    // Registers the script functions, then loads the six faces.
    TDiceGame();
    // Sets the script functions to nil.
    ~TDiceGame() override;

    // The inherited operation, then every die cleared.
    void PostInit(TWindowStyle* style) override;
    // The 100 ms tick; false once no die rolls.
    bool OnTaskAnimate() override;

    // --- script functions ----------------------------------------------------
    // Rolls the player's first two dice (stopped count back to 0).
    void RollFirst();
    // Rolls the other six.
    void RollSecond();
    uint32_t PlayerTotal();
    uint32_t CharacterTotal();
    // Settles the next rolling die at once.
    void StopOne();

    // 0 not rolled, else 1 to 6.
    uint8_t GetDie(int index) const { return mDice[index]; }
    uint32_t GetStopped() const { return mStopped; }
    uint32_t GetElapsed() const { return mElapsed; }

private:
    // A new face for die index, shown in "die_<index>" when that is an image.
    void RollDie(int index);
    void StartRolling();
    // Marks the frame dirty and publishes the stopped count.
    void PublishStopped();

    std::shared_ptr<TTexture> mFaces[kFaceCount];
    uint8_t mDice[kDiceCount];
    uint32_t mStopped;
    uint32_t mElapsed;
};

#endif  // VELM_GAME_SCREENS_TDICEGAME_H
