/*
 * Holds the one replaceable pointer to the service in use; with none installed, lookups fall back
 * to the program's own, so GetHighScoreService never returns null.
 */
#include "game/services/THighScoreService.h"

#include "game/services/TGameHighScoreService.h"

namespace {
THighScoreService* gHighScoreService = nullptr;
}  // namespace

THighScoreService::~THighScoreService() {}

THighScoreService* GetHighScoreService() {
    return gHighScoreService ? gHighScoreService : TGameHighScoreService::Instance();
}

THighScoreService* SetHighScoreService(THighScoreService* service) {
    THighScoreService* previous = gHighScoreService;
    gHighScoreService = service;
    return previous;
}
