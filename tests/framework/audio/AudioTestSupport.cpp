/*
 * Builds a sound manager on a settable clock and installs it through the sound services, so that
 * code asking them for the manager gets the test's one. The service hooks take no context and find
 * the world through one file-level pointer, so only one world may be live at a time. Step moves
 * the clock first, then updates the manager and dispatches its callbacks, and RecordingCallback
 * stamps its events with that same clock. The log capture and the reference decoder work without a
 * world.
 */
#include "tests/framework/audio/AudioTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <vorbis/vorbisfile.h>

#include "framework/core/TraceLog.h"
#include "tests/framework/core/ScratchFiles.h"

#if defined(_WIN32)
#include "framework/audio/win32/SoundDevice.h"
#endif

namespace {
SoundWorld* gWorld = nullptr;

TSoundManager* WorldManager() { return gWorld != nullptr ? gWorld->manager : nullptr; }

void WorldReport() {
    if (gWorld != nullptr) ++gWorld->outOfVideoMemoryReports;
}

#if defined(_WIN32)
HRESULT WINAPI RefuseDevice(LPCGUID, LPDIRECTSOUND* out, LPUNKNOWN) {
    if (out != nullptr) *out = nullptr;
    return DSERR_NODRIVER;
}
#endif
}  // namespace

std::string Fixture(const char* file) { return std::string("::audio/") + file; }

std::vector<uint8_t> DecodeFixture(const char* file) {
    std::vector<uint8_t> pcm;
    OggVorbis_File decoder;
    const std::string path = std::string("audio/") + file;
    // A file that cannot be opened gives an empty result, so a caller should check the size before
    // comparing bytes.
    if (ov_fopen(path.c_str(), &decoder) != 0) return pcm;
    char block[4096];
    for (;;) {
        int section = 0;
        const long got = ov_read(&decoder, block, sizeof(block), 0, 2, 1, &section);
        // One read may return less than a block, so the loop runs until 0, the end of the stream.
        // A negative error code stops it too and leaves what was decoded so far.
        if (got <= 0) break;
        pcm.insert(pcm.end(), block, block + got);
    }
    ov_clear(&decoder);
    return pcm;
}

void UseNoSoundDevice() {
#if defined(_WIN32)
    SetDirectSoundCreateFunction(&RefuseDevice);
#endif
}

SoundWorld::SoundWorld(bool init, TSoundManager::TWorkerMode mode) : clock(1000) {
#if defined(_WIN32)
    // Parallel test programs share one session: a mutex of their own.
    static const std::string mutexName = scratch::UniqueName("TestSoundMutex");
    SetSoundMutexName(mutexName.c_str());
    // A device the test installed stays; otherwise there is none.
    TDirectSoundCreateFunction installed = SetDirectSoundCreateFunction(nullptr);
    // The setter hands back the former function, so the installed one is learned by setting null
    // and must then be put back.
    SetDirectSoundCreateFunction(installed != nullptr ? installed : &RefuseDevice);
#endif
    gWorld = this;
    TSoundServices services;
    services.soundManager = &WorldManager;
    services.reportOutOfVideoMemory = &WorldReport;
    mPrevious = SetSoundServices(services);
    // WorldManager still answers null while this constructor runs, because the member is assigned
    // afterwards. Init comes later and can already find the manager through the services.
    manager = new TSoundManager(mode);
    if (init) initResult = manager->Init();
}

SoundWorld::~SoundWorld() {
    DestroyManager();
    SetSoundServices(mPrevious);
    gWorld = nullptr;
}

SoundWorld* SoundWorld::Current() { return gWorld; }

void SoundWorld::Step(uint32_t ms) {
    clock.Advance(ms);
    if (manager == nullptr) return;
    manager->Update(true);
    manager->DispatchCallbacks();
}

void SoundWorld::DestroyManager() {
    // Calling this twice is harmless: the world's destructor then deletes null.
    delete manager;
    manager = nullptr;
}

LogCapture::LogCapture() : mFolder(scratch::UniqueName("audiolog")) { SetLogFolder(mFolder.c_str()); }

LogCapture::~LogCapture() {
    SetLogFolder(nullptr);
    std::remove((mFolder + "/logfile.txt").c_str());
    scratch::RemoveFolder(mFolder);
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(mFolder + "/logfile.txt", std::ios::binary);
    std::string line;
    // The 24 characters of time, the colon and the space make the 26 that are cut. A shorter line
    // still adds an empty string, so entries match lines one to one.
    while (std::getline(in, line)) {
        // "<24 characters of time>: <text>"
        lines.push_back(line.size() > 26 ? line.substr(26) : std::string());
    }
    return lines;
}

void RecordingCallback::OnSoundEvent(std::shared_ptr<TSoundInstance> instance,
                                     std::shared_ptr<TSound> next) {
    SoundEvent event;
    event.instance = instance;
    event.next = next;
    event.time = SoundWorld::Current() != nullptr ? SoundWorld::Current()->clock.Get() : 0;
    events.push_back(event);
    if (order != nullptr) order->push_back(name);
    // Runs last, on a local copy, so the event is already listed and stays valid if the action
    // causes further events that make the vector grow.
    if (action) action(event);
}
