// game_bench: times the game program's test build as a whole process (a
// bench, not a test: it prints figures and checks nothing).
//
//   game_bench [frames] [--still-ms N] [--no-state-cache]
//                                          (run under Wine from any folder)
//
// It copies the program and the demo asset folder into a scratch folder next
// to itself, with a bench main script in place of the package's: the script
// builds the demo's main menu (whose TestShot call writes the first menu
// frame to the user folder), lets it settle for a second, writes a start
// mark, then asks for one redraw per turn for the given number of frames
// (600 by default; a frame is drawn at most every 12 ms, the script waits
// 16 ms a turn) and writes an end mark; then it leaves the menu alone for
// N ms (5000 by default; the pointer is not moved) between two more marks
// and quits. Each mark holds the application time and the frames presented
// so far (TestFrameCount). The program's frame meter (bench/FrameMeter.cpp,
// switched on through the environment) writes, every 100 presented frames,
// the main thread's own CPU time and the calls that reached the Direct3D
// device. Printed:
//   - start-up: from CreateProcess to the first main-menu frame on disk;
//   - per main-menu frame, over the meter's windows that lie between the
//     marks: the main thread's CPU time, draws, and state-setting calls
//     (render states, texture stage states, textures, transforms), and
//     whether they keep within the renderer's bound (state calls at most
//     twice the draws);
//   - for the redraw loop and for the still menu: the frames presented, and
//     each thread's share of a core with the whole process's, read from the
//     host's /proc (HostThreads.h: the Direct3D command thread and the
//     software renderer's threads count too), then the Wine server's CPU
//     over the same interval (the host process that does the part of the
//     game's system calls Wine keeps there: window messages, waits, most
//     objects), and the two together as the game's cost; and the machine's
//     load average, since a loaded machine makes every figure slower.
// The server serves every program of the prefix, so its figure also holds
// what it did for Wine's own system processes and desktop window and for
// this bench; the bench keeps its part small (it tests for the marks' files
// every millisecond, which costs the server nothing, asks the server whether
// the game still runs only every 250 ms, and sleeps through the still
// menu; each of its reads of the host's /proc is a file the server opens,
// a few at each end of an interval), and prints its own process's CPU beside
// the figures. Left out and
// said so in the output: the CPU of Wine's system processes and desktop
// window themselves, and the X server's drawing of what the game shows.
// --no-state-cache runs the renderer with its device state cache off, so
// the figures before the cache can be had from the same build.
#include "bench/HostThreads.h"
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
// The renderer keeps its state-setting calls to at most this many per draw.
const double kStateCallsPerDrawBound = 2.0;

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

// One bench mark: "<application ms> <frames presented>".
struct Mark {
    unsigned long long at = 0, frames = 0;
};

Mark ReadMark(const std::string& path) {
    Mark m;
    std::sscanf(ReadText(path).c_str(), "%llu %llu", &m.at, &m.frames);
    return m;
}

std::string BenchScript(int frames, int stillMs) {
    return "function QuitGame() PostMessage(CreateNamedMessage(kQuitNow, 'Quit')) end\n"
           "local function Mark(file)\n"
           "  kesWriteToFile(file, kesCurrentTime() .. ' ' .. TestFrameCount())\n"
           "end\n"
           "return function()\n"
           "  SetMusicState('mainmenu')\n"
           "  PushModal('ui/mainmenu.lua')\n"
           "  ReadFile('ui/mainmenu.lua')\n"
           "  DoFitToChildren()\n"
           "  Pause(1000)\n"
           "  Mark('bench_start.txt')\n"
           "  for i = 1, " + std::to_string(frames) + " do\n"
           "    UpdateWindow()\n"
           "    WaitForMessage(16, true)\n"
           "  end\n"
           "  Mark('bench_end.txt')\n"
           "  Pause(1000)\n"
           "  Mark('still_start.txt')\n"
           "  Pause(" + std::to_string(stillMs) + ")\n"
           "  Mark('still_end.txt')\n"
           "  QuitGame()\n"
           "end\n";
}

// Waits for a mark's file (whole: its size twice the same) with one test of
// the file a millisecond, which Wine answers without its server; whether the
// game still runs (a request to the server) is asked every 250 ms only.
bool WaitForMark(const std::string& path, const GameProcess& game, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    DWORD asked = start;
    long long lastSize = -1;
    while (GetTickCount() - start < milliseconds) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
            const long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (size > 0 && size == lastSize) return true;
            lastSize = size;
        } else if (GetTickCount() - asked >= 250) {
            asked = GetTickCount();
            if (!game.IsRunning()) return false;
        }
        Sleep(1);
    }
    return false;
}

// The game process, the Wine server and the two together over one interval,
// as shares of a core (and per frame when frames > 0), with the bench's own
// process, whose waits are in neither half.
void PrintHalves(uint64_t gameNs, bool haveServer, uint64_t serverNs, bool haveOwn, uint64_t ownNs,
                 double seconds, unsigned long long frames) {
    const double ms = seconds * 1000.0;
    auto line = [&](const char* what, uint64_t ns) {
        std::printf("    %-26s %6.1f%% of a core", what, double(ns) / 1e6 / ms * 100.0);
        if (frames > 0) std::printf(", %.3f ms per frame", double(ns) / 1e6 / double(frames));
        std::printf("\n");
    };
    if (!haveServer) {
        std::printf("    Wine's server: not found in /proc; the game's cost above lacks its half\n");
    } else {
        line("Wine's server", serverNs);
        line("game + Wine's server", gameNs + serverNs);
    }
    if (haveOwn) line("(this bench's own process)", ownNs);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    int stillMs = 5000;
    bool stateCache = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-state-cache") == 0)
            stateCache = false;
        else if (std::strcmp(argv[i], "--still-ms") == 0 && i + 1 < argc)
            stillMs = std::atoi(argv[++i]);
        else
            frames = std::atoi(argv[i]);
    }
    if (frames <= 0 || stillMs <= 0) {
        std::fprintf(stderr, "usage: game_bench [frames] [--still-ms N] [--no-state-cache]\n");
        return 2;
    }
    const std::string own = OwnFolder();
    ScratchGame scratch(own, "game_bench_run", Local(own, VELM_GAME_TEST_PROGRAM), Local(own, VELM_DEMO_ASSET_DIR));
    if (!scratch.IsReady() || !scratch.AddAsset("ui/mainloop.lua", BenchScript(frames, stillMs))) {
        std::fprintf(stderr, "cannot prepare %s\n", scratch.Folder().c_str());
        return 1;
    }
    const std::string user = UserFolder();
    const std::string shot = user + "\\mainmenu.bmp";
    const std::string startMark = user + "\\bench_start.txt";
    const std::string endMark = user + "\\bench_end.txt";
    const std::string stillStartMark = user + "\\still_start.txt";
    const std::string stillEndMark = user + "\\still_end.txt";
    const std::string meter = user + "\\framemeter.txt";
    for (const std::string& file : {shot, startMark, endMark, stillStartMark, stillEndMark, meter})
        DeleteFileA(file.c_str());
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
    // The game's host process: the one whose command line names this run's
    // scratch folder.
    const std::string folder = scratch.Folder();
    const unsigned long pid = hostthreads::FindProcess(folder.substr(folder.find_last_of('\\') + 1));
    if (pid == 0) std::fprintf(stderr, "the game's host process was not found in /proc; no thread figures\n");
    const unsigned long server = hostthreads::FindWineServer();
    const unsigned long benchPid = hostthreads::OwnProcess();
    if (server == 0) std::fprintf(stderr, "Wine's server was not found in /proc; no figures for it\n");
    std::printf("host processes: game %lu, Wine's server %lu, this bench %lu\n", pid, server, benchPid);
    const std::string loadBefore = hostthreads::LoadAverage();

    // Each mark is sampled as soon as it is on disk.
    struct Phase {
        hostthreads::Sample threads, server, own;
        LARGE_INTEGER when;
    };
    auto sample = [&](Phase* phase) {
        if (pid != 0) phase->threads = hostthreads::TakeSample(pid);
        if (server != 0) phase->server = hostthreads::TakeSample(server);
        if (benchPid != 0) phase->own = hostthreads::TakeSample(benchPid);
        QueryPerformanceCounter(&phase->when);
    };
    auto sampleAt = [&](const std::string& mark, Phase* phase) {
        if (!WaitForMark(mark, game, kTimeout)) return false;
        sample(phase);
        return true;
    };
    // The still menu's interval: from its start mark until shortly before
    // its end mark is due, slept through by the bench.
    const DWORD stillSleep = stillMs > 500 ? DWORD(stillMs - 250) : DWORD(stillMs / 2);
    Phase busyStart, busyEnd, stillStart, stillEnd;
    bool marked = sampleAt(startMark, &busyStart) && sampleAt(endMark, &busyEnd) &&
                  sampleAt(stillStartMark, &stillStart);
    if (marked) {
        Sleep(stillSleep);
        sample(&stillEnd);
        marked = WaitForMark(stillEndMark, game, kTimeout);
    }
    if (!marked) {
        std::fprintf(stderr, "the bench script did not reach its marks; see %s\\logfile.txt\n", user.c_str());
        return 1;
    }
    const std::string loadAfter = hostthreads::LoadAverage();
    const DWORD code = game.Wait(kTimeout);

    const double startup = Seconds(started, shown, frequency) * 1000.0;
    std::printf("start to first main-menu frame: %.0f ms\n", startup);
    std::printf("machine load average (1, 5, 15 min): %s at the start, %s at the end\n", loadBefore.c_str(),
                loadAfter.c_str());
    std::printf("main menu, %d frames asked for, device state cache %s\n", frames, stateCache ? "on" : "off");

    // The meter's windows that began after the start mark and ended before
    // the end mark (application time).
    const Mark from = ReadMark(startMark), to = ReadMark(endMark);
    const std::vector<MeterLine> lines = ReadMeter(meter);
    MeterLine sum;
    int windows = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1].at < from.at || lines[i].at > to.at) continue;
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
        const double perDraw = sum.draws ? states / double(sum.draws) : 0.0;
        std::printf("frame meter, %llu frames in %d windows:\n", sum.frames, windows);
        std::printf("  main thread CPU %.3f ms per frame\n", double(sum.cpuUs) / 1000.0 / n);
        std::printf("  draws %.1f per frame\n", double(sum.draws) / n);
        std::printf("  state-setting calls %.1f per frame (%.2f per draw): render states %.1f, "
                    "texture stage states %.1f, textures %.1f, transforms %.1f\n",
                    states / n, perDraw, double(sum.renderStates) / n, double(sum.stageStates) / n,
                    double(sum.textures) / n, double(sum.transforms) / n);
        std::printf("  bound: at most %.0f state-setting calls per draw: %s\n", kStateCallsPerDrawBound,
                    perDraw <= kStateCallsPerDrawBound ? "kept" : "EXCEEDED");
    }

    const double busySeconds = Seconds(busyStart.when, busyEnd.when, frequency);
    const unsigned long long busyFrames = to.frames - from.frames;
    std::printf("redraw loop: %llu frames presented in %.2f s (%.1f per second, wall %.2f ms per frame)\n",
                busyFrames, busySeconds, busyFrames / busySeconds, busySeconds * 1000.0 / frames);
    if (pid != 0) hostthreads::PrintThreads(pid, busyStart.threads, busyEnd.threads, busySeconds, busyFrames);
    PrintHalves(hostthreads::SpentNs(busyStart.threads, busyEnd.threads), server != 0,
                hostthreads::SpentNs(busyStart.server, busyEnd.server), benchPid != 0,
                hostthreads::SpentNs(busyStart.own, busyEnd.own), busySeconds, busyFrames);

    const Mark stillFrom = ReadMark(stillStartMark), stillTo = ReadMark(stillEndMark);
    const double stillSeconds = Seconds(stillStart.when, stillEnd.when, frequency);
    const unsigned long long stillFrames = stillTo.frames - stillFrom.frames;
    const double markedSeconds = double(stillTo.at - stillFrom.at) / 1000.0;
    std::printf("still menu: %llu frames presented in %.2f s between its marks (%.1f per second); CPU over the\n"
                "  %.2f s inside them that the bench slept through:\n",
                stillFrames, markedSeconds, markedSeconds > 0 ? stillFrames / markedSeconds : 0.0, stillSeconds);
    if (pid != 0) hostthreads::PrintThreads(pid, stillStart.threads, stillEnd.threads, stillSeconds, 0);
    PrintHalves(hostthreads::SpentNs(stillStart.threads, stillEnd.threads), server != 0,
                hostthreads::SpentNs(stillStart.server, stillEnd.server), benchPid != 0,
                hostthreads::SpentNs(stillStart.own, stillEnd.own), stillSeconds, 0);
    std::printf("left out: the CPU of Wine's system processes and desktop window themselves and the X server's\n"
                "drawing; Wine's server also served those and this bench over the same intervals\n");
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return 0;
}
