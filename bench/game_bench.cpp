// game_bench: times the game program's test build as a whole process (a
// bench, not a test: it prints figures and checks nothing).
//
//   game_bench [frames]        (run under Wine from any folder)
//
// It copies the program and the demo asset folder into a scratch folder next
// to itself, with a bench main script in place of the package's: the script
// builds the demo's main menu (whose TestShot call writes the first menu
// frame to the user folder), lets it settle for a second, writes a start
// mark, then asks for one redraw per turn for the given number of frames
// (600 by default; a frame is drawn at most every 12 ms, the script waits
// 16 ms a turn), writes an end mark and quits. Printed:
//   - start-up: from CreateProcess to the first main-menu frame on disk;
//   - CPU time per main-menu frame: the process's kernel and user time
//     between the marks, divided by the frames, with the wall time per frame.
#include "tests/game/process/GameProcess.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace gameprocess;

namespace {

const DWORD kTimeout = 300000;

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
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: game_bench [frames]\n");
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
    for (const std::string& file : {shot, startMark, endMark}) DeleteFileA(file.c_str());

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
    const double cpuPerFrame = double(cpuEnd - cpuStart) / 10000.0 / frames;
    const double wallPerFrame =
        double(loopEnd.QuadPart - loopStart.QuadPart) * 1000.0 / double(frequency.QuadPart) / frames;
    std::printf("start to first main-menu frame: %.0f ms\n", startup);
    std::printf("main menu, %d frames: CPU %.3f ms per frame, wall %.2f ms per frame\n", frames, cpuPerFrame,
                wallPerFrame);
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return 0;
}
