// The frame meter of the program's bench build (linked into the test variant
// of the program only; the shipped program has none). It is off unless the
// environment asks for it:
//
//   VELM_FRAME_METER=N     after every N presented frames, one line to the
//                          trace log and to "framemeter.txt" in the user
//                          folder (appended):
//     frames=N at=<application ms> cpu_us=<main thread, user + kernel>
//     draws=... renderstates=... stagestates=... textures=... transforms=...
//   VELM_STATE_CACHE=off   the renderer's device state cache sends every call
//                          (the figures without it)
//
// The main thread's own CPU time comes from GetThreadTimes of the thread that
// runs the game's main loop, read from the loop itself; the counts are the
// calls that reached the Direct3D device (TDeviceStateCache).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"
#include "framework/core/TraceLog.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "game/program/GameMain.h"

namespace {

struct TMeterState {
    unsigned long window = 0;  // frames per line
    bool cacheOff = false;
    bool started = false;
    TDeviceCallCounts base;
    uint64_t baseCpu = 0;  // 100 ns units
    TGameLoopHook previous = nullptr;
};

TMeterState gMeter;

uint64_t Ticks(const FILETIME& t) {
    return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// The calling thread's user plus kernel time, in 100 ns units.
uint64_t ThreadCpu() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    return Ticks(kernel) + Ticks(user);
}

void WriteLine(const std::string& line) {
    TraceLog("frame meter: %s", line.c_str());
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr || framework->GetApplication() == nullptr) return;
    std::string path = framework->GetApplication()->GetUserFolder();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += "framemeter.txt";
    if (FILE* out = std::fopen(path.c_str(), "ab")) {
        std::fprintf(out, "%s\r\n", line.c_str());
        std::fclose(out);
    }
}

void MeterTurn() {
    if (gMeter.previous) gMeter.previous();
    TPlatform* platform = TPlatform::Instance();
    TPlatformData* data = platform ? platform->GetData() : nullptr;
    if (data == nullptr) return;
    if (gMeter.cacheOff && data->mStateCache.IsEnabled()) data->mStateCache.SetEnabled(false);
    const TDeviceCallCounts& now = data->mStateCache.GetCounts();
    if (!gMeter.started) {
        gMeter.started = true;
        gMeter.base = now;
        gMeter.baseCpu = ThreadCpu();
        return;
    }
    const uint64_t frames = now.frames - gMeter.base.frames;
    if (frames < gMeter.window) return;
    const uint64_t cpu = ThreadCpu();
    const TDeviceCallCounts& b = gMeter.base;
    char line[320];
    std::snprintf(line, sizeof line,
                  "frames=%llu at=%lu cpu_us=%llu draws=%llu renderstates=%llu stagestates=%llu "
                  "textures=%llu transforms=%llu cache=%s",
                  static_cast<unsigned long long>(frames),
                  static_cast<unsigned long>(TFramework::Instance() ? TFramework::Instance()->GetTime() : 0),
                  static_cast<unsigned long long>((cpu - gMeter.baseCpu) / 10),
                  static_cast<unsigned long long>(now.draws - b.draws),
                  static_cast<unsigned long long>(now.renderStates - b.renderStates),
                  static_cast<unsigned long long>(now.stageStates - b.stageStates),
                  static_cast<unsigned long long>(now.textures - b.textures),
                  static_cast<unsigned long long>(now.transforms - b.transforms),
                  data->mStateCache.IsEnabled() ? "on" : "off");
    WriteLine(line);
    gMeter.base = now;
    gMeter.baseCpu = cpu;
}

bool StartMeter() {
    char value[32];
    DWORD n = GetEnvironmentVariableA("VELM_FRAME_METER", value, sizeof value);
    if (n == 0 || n >= sizeof value) return false;
    const unsigned long window = std::strtoul(value, nullptr, 10);
    if (window == 0) return false;
    gMeter.window = window;
    n = GetEnvironmentVariableA("VELM_STATE_CACHE", value, sizeof value);
    gMeter.cacheOff = n > 0 && n < sizeof value && std::string(value) == "off";
    gMeter.previous = SetGameLoopHook(&MeterTurn);
    return true;
}

const bool kStarted = StartMeter();

}  // namespace
