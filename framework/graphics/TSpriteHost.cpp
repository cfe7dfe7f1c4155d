/*
 * Keeps the one installed host pointer and falls back to a static base-class host, so
 * GetSpriteHost returns a usable object even before anything is installed.
 */
#include "framework/graphics/TSpriteHost.h"

#include "framework/core/TMersenneTwister.h"

namespace {
TSpriteHost gNoApplication;
TSpriteHost* gHost = nullptr;
}  // namespace

TSpriteHost::~TSpriteHost() {}

TTaskList* TSpriteHost::GetTaskList() { return nullptr; }

uint32_t TSpriteHost::Random() {
    static TMersenneTwister generator;
    return generator.Next();
}

TSpriteHost* GetSpriteHost() { return gHost ? gHost : &gNoApplication; }

TSpriteHost* SetSpriteHost(TSpriteHost* host) {
    TSpriteHost* previous = gHost;
    gHost = host;
    return previous;
}
