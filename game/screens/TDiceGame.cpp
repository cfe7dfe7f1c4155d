/*
 * Runs a dice roll in two phases on one clock. RollFirst and RollSecond give their dice a first
 * face and start the animation; each tick adds 100 ms to mElapsed, derives the settled count from
 * it and re-rolls the dice from that index on that have a face already. The tick ends once none is
 * left to roll, and the count is published to the scripts on the way.
 */
#include "game/screens/TDiceGame.h"

#include <cstdio>

#include "framework/core/TRandom15.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TWindowManager.h"
#include "game/script/DiceGameFunctions.h"

VELM_CLASS_IMPL_AS(TDiceGame, TWindow, "TDiceGame", &TDiceGame::Create)

TWindow* TDiceGame::Create() { return new TDiceGame(); }

TDiceGame::TDiceGame() : mDice(), mStopped(0), mElapsed(0) {
    RegisterDiceGameFunctions(this);
    for (int face = 0; face < kFaceCount; ++face) {
        char name[32];
        snprintf(name, sizeof(name), "image/die%d", face + 1);
        mFaces[face] = GetTexture(name, "temp/error");
    }
}

TDiceGame::~TDiceGame() { RemoveDiceGameFunctions(); }

void TDiceGame::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    for (uint8_t& die : mDice) die = 0;
}

void TDiceGame::RollDie(int index) {
    mDice[index] = static_cast<uint8_t>(Random15() % kFaceCount + 1);
    char name[16];
    snprintf(name, sizeof(name), "die_%d", index);
    if (TImage* image = TImage::Cast(FindChild(name, -1))) {
        image->SetTexture(mFaces[mDice[index] - 1], 1.0f);
    }
}

void TDiceGame::StartRolling() { StartAnimation(kRollPeriod, true, true, false); }

void TDiceGame::PublishStopped() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    SetGameScriptNumber(kDiceRollCountGlobal, mStopped);
}

bool TDiceGame::OnTaskAnimate() {
    mElapsed += kRollPeriod;
    // At 1600 ms the count is 2; in the first phase dice 2 to 7 are still 0, so nothing rolls and
    // the tick ends.
    mStopped = mElapsed / kSettleTime;
    bool rolling = false;
    for (uint32_t d = mStopped; d < kDiceCount; ++d) {
        if (mDice[d] != 0) {
            RollDie(static_cast<int>(d));
            rolling = true;
        }
    }
    PublishStopped();
    return rolling;
}

void TDiceGame::RollFirst() {
    mStopped = 0;
    RollDie(0);
    RollDie(1);
    StartRolling();
}

void TDiceGame::RollSecond() {
    for (int d = 2; d < kDiceCount; ++d) RollDie(d);
    StartRolling();
}

uint32_t TDiceGame::PlayerTotal() { return mDice[0] + mDice[1] + mDice[2] + mDice[3]; }

uint32_t TDiceGame::CharacterTotal() { return mDice[4] + mDice[5] + mDice[6] + mDice[7]; }

void TDiceGame::StopOne() {
    if (mStopped >= kDiceCount || mDice[mStopped] == 0) return;
    RollDie(static_cast<int>(mStopped));
    ++mStopped;
    // Moves the clock to the new count's boundary, or the next tick would compute the old count
    // again. Stopping at 900 ms raises 1 to 2 and sets 1600.
    mElapsed = mStopped * kSettleTime;
    PublishStopped();
}
