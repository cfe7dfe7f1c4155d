/*
 * Holds the installed system pointer and a do-nothing default object, so GetGameSystem never
 * returns null and callers can skip the check.
 */
#include "game/program/TGameSystem.h"

namespace {
TGameSystem gNoSystem;
TGameSystem* gSystem = nullptr;
}  // namespace

TGameSystem::~TGameSystem() {}
bool TGameSystem::OpenUrl(str) { return false; }
void TGameSystem::TriggerAd() {}
void TGameSystem::TriggerOffer() {}

TGameSystem* GetGameSystem() { return gSystem ? gSystem : &gNoSystem; }

TGameSystem* SetGameSystem(TGameSystem* system) {
    TGameSystem* previous = gSystem;
    gSystem = system;
    return previous;
}
