// game_bench: times the game program's test build as a whole process (a
// bench, not a test: it prints figures and checks nothing).
//
//   game_bench [frames] [--no-state-cache]    (run under Wine from any folder)
//
// It copies the program and the demo asset folder into a scratch folder next
// to itself, with a bench main script in place of the package's: the script
// builds the demo's main menu (whose TestShot call writes the first menu
// frame to the user folder), lets it settle for a second, writes a start
// mark, then asks for one redraw per turn for the given number of frames
// (600 by default; a frame is drawn at most every 12 ms, the script waits
// 16 ms a turn), writes an end mark and quits. The program's frame meter
// (bench/FrameMeter.cpp, switched on through the environment) writes, every
// 100 presented frames, the main thread's own CPU time and the calls that
// reached the Direct3D device. Printed:
//   - start-up: from CreateProcess to the first main-menu frame on disk;
//   - per main-menu frame, over the meter's windows that lie between the
//     marks: the main thread's CPU time, draws, and state-setting calls
//     (render states, texture stage states, textures, transforms), with the
//     bound the renderer keeps to (state calls at most twice the draws);
//   - for comparison, the whole process's CPU time between the marks as
//     another process sees it, and the wall time per frame.
// --no-state-cache runs the renderer with its device state cache off, so
// the figures before the cache can be had from the same build.
#include "tests/game/process/GameProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace gameprocess;

namespace {

const DWORD kTimeout = 300000;
// Presented frames per line of the frame meter.
const int kMeterWindow = 100;

// One line of the frame meter (see bench/FrameMeter.cpp).
struct MeterLine {
    unsigned long long frames = 0, at = 0, cpuUs = 0, draws = 0, renderStates = 0,
                       stageStates = 0, textures = 0, transforms = 0;
};

std::vector<MeterLine> ReadMeter(const std::string& path) {
    std::vector<MeterLine> lines;
    std::istringstream text(ReadText(path));
    for (std::string line; std::getline(text, line);) {
        MeterLine m;
        if (std::sscanf(line.c_str(),
                        "frames=%llu at=%llu cpu_us=%llu draws=%llu renderstates=%llu "
                        "stagestates=%llu textures=%llu transforms=%llu",
                        &m.frames, &m.at, &m.cpuUs, &m.draws, &m.renderStates, &m.stageStates,
                        &m.textures, &m.transforms) == 8)
            lines.push_back(m);
    }
    return lines;
}

unsigned long long ReadMark(const std::string& path) {
    return std::strtoull(ReadText(path).c_str(), nullptr, 10);
}

std::string OwnFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

std::string Local(const std::string& base, const char* relative) {
    std::string path = base + "\\" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return FullPath(path);
}

std::string BenchScript(int frames) {
    return "function QuitGame() PostMessage(CreateNamedMessage(kQuitNow, 'Quit')) end\n"
           "return function()\n"
           "  SetMusicState('mainmenu')\n"
           "  PushModal('ui/mainmenu.lua')\n"
           "  ReadFile('ui/mainmenu.lua')\n"
           "  DoFitToChildren()\n"
           "  Pause(1000)\n"
           "  kesWriteToFile('bench_start.txt', tostring(kesCurrentTime()))\n"
           "  for i = 1, " + std::to_string(frames) + " do\n"
           "    UpdateWindow()\n"
           "    WaitForMessage(16, true)\n"
           "  end\n"
           "  kesWriteToFile('bench_end.txt', tostring(kesCurrentTime()))\n"
           "  QuitGame()\n"
           "end\n";
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    bool stateCache = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-state-cache") == 0)
            stateCache = false;
        else
            frames = std::atoi(argv[i]);
    }
    if (frames <= 0) {
        std::fprintf(stderr, "usage: game_bench [frames] [--no-state-cache]\n");
        return 2;
    }
    const std::string own = OwnFolder();
    ScratchGame scratch(own, "game_bench_run", Local(own, VELM_GAME_TEST_PROGRAM), Local(own, VELM_DEMO_ASSET_DIR));
    if (!scratch.IsReady() || !scratch.AddAsset("ui/mainloop.lua", BenchScript(frames))) {
        std::fprintf(stderr, "cannot prepare %s\n", scratch.Folder().c_str());
        return 1;
    }
    const std::string user = UserFolder();
    const std::string shot = user + "\\mainmenu.bmp";
    const std::string startMark = user + "\\bench_start.txt";
    const std::string endMark = user + "\\bench_end.txt";
    const std::string meter = user + "\\framemeter.txt";
    for (const std::string& file : {shot, startMark, endMark, meter}) DeleteFileA(file.c_str());
    // The frame meter of the test build, inherited by the game.
    SetEnvironmentVariableA("VELM_FRAME_METER", std::to_string(kMeterWindow).c_str());
    SetEnvironmentVariableA("VELM_STATE_CACHE", stateCache ? "on" : "off");

    GameProcess game;
    LARGE_INTEGER frequency, started, shown;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    if (!game.Start(scratch.Program(), scratch.Folder())) {
        std::fprintf(stderr, "cannot start %s\n", scratch.Program().c_str());
        return 1;
    }
    // Polled every millisecond: the figure is as fine as that.
    if (!WaitForFile(shot, game, kTimeout, 1)) {
        std::fprintf(stderr, "no main-menu frame; see %s\\logfile.txt\n", user.c_str());
        return 1;
    }
    QueryPerformanceCounter(&shown);

    if (!WaitForFile(startMark, game, kTimeout, 1)) return 1;
    const uint64_t cpuStart = game.CpuTime();
    LARGE_INTEGER loopStart, loopEnd;
    QueryPerformanceCounter(&loopStart);
    if (!WaitForFile(endMark, game, kTimeout, 1)) return 1;
    const uint64_t cpuEnd = game.CpuTime();
    QueryPerformanceCounter(&loopEnd);
    const DWORD code = game.Wait(kTimeout);

    const double startup = double(shown.QuadPart - started.QuadPart) * 1000.0 / double(frequency.QuadPart);
    const double processCpuPerFrame = double(cpuEnd - cpuStart) / 10000.0 / frames;
    const double wallPerFrame =
        double(loopEnd.QuadPart - loopStart.QuadPart) * 1000.0 / double(frequency.QuadPart) / frames;
    std::printf("start to first main-menu frame: %.0f ms\n", startup);
    std::printf("main menu, %d frames asked for, device state cache %s\n", frames,
                stateCache ? "on" : "off");

    // The meter's windows that began after the start mark and ended before
    // the end mark (application time).
    const unsigned long long from = ReadMark(startMark), to = ReadMark(endMark);
    const std::vector<MeterLine> lines = ReadMeter(meter);
    MeterLine sum;
    int windows = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1].at < from || lines[i].at > to) continue;
        const MeterLine& m = lines[i];
        sum.frames += m.frames;
        sum.cpuUs += m.cpuUs;
        sum.draws += m.draws;
        sum.renderStates += m.renderStates;
        sum.stageStates += m.stageStates;
        sum.textures += m.textures;
        sum.transforms += m.transforms;
        ++windows;
    }
    if (sum.frames == 0) {
        std::printf("frame meter: no whole window of %d frames between the marks (%zu lines in %s)\n",
                    kMeterWindow, lines.size(), meter.c_str());
    } else {
        const double n = double(sum.frames);
        const double states = double(sum.renderStates + sum.stageStates + sum.textures + sum.transforms);
        std::printf("frame meter, %llu frames in %d windows:\n", sum.frames, windows);
        std::printf("  main thread CPU %.3f ms per frame\n", double(sum.cpuUs) / 1000.0 / n);
        std::printf("  draws %.1f per frame\n", double(sum.draws) / n);
        std::printf("  state-setting calls %.1f per frame (%.2f per draw): render states %.1f, "
                    "texture stage states %.1f, textures %.1f, transforms %.1f\n",
                    states / n, sum.draws ? states / double(sum.draws) : 0.0, double(sum.renderStates) / n,
                    double(sum.stageStates) / n, double(sum.textures) / n, double(sum.transforms) / n);
    }
    std::printf("whole process CPU (seen from outside) %.3f ms per frame, wall %.2f ms per frame\n",
                processCpuPerFrame, wallPerFrame);
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return 0;
}
