/*
 * Keeps the one current high score service; the setter swaps the pointer and returns the previous
 * one, deleting neither.
 */
#include "game/THighScoreService.h"

namespace {
THighScoreService* gHighScoreService = nullptr;
}  // namespace

THighScoreService::~THighScoreService() {}

THighScoreService* GetHighScoreService() { return gHighScoreService; }

THighScoreService* SetHighScoreService(THighScoreService* service) {
    THighScoreService* previous = gHighScoreService;
    gHighScoreService = service;
    return previous;
}
