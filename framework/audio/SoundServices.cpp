#include "framework/audio/SoundServices.h"

namespace {
TSoundServices gServices;
}  // namespace

TSoundServices SetSoundServices(const TSoundServices& services) {
    TSoundServices previous = gServices;
    gServices = services;
    return previous;
}

TSoundManager* CurrentSoundManager() {
    return gServices.soundManager != nullptr ? gServices.soundManager() : nullptr;
}

void ReportSoundOutOfVideoMemory() {
    if (gServices.reportOutOfVideoMemory != nullptr) gServices.reportOutOfVideoMemory();
}

void* SoundMainWindow() {
    return gServices.mainWindow != nullptr ? gServices.mainWindow() : nullptr;
}
