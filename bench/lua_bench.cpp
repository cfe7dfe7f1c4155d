// Script engine benchmark.
//
//   lua_bench [--repeat N] [--peer INTERPRETER]
//       runs the fixed script set (bench/scripts/*.lua) and prints the best
//       time of N runs per script; with --peer it also times that interpreter
//       on the same files and compares the scripts' printed output.
//   lua_bench FILE...
//       runs each file with the base, coroutine, string, table and math
//       libraries open, loaded by its name as given; what print writes goes
//       to standard output, the time of each run to standard error.
//
// Each run uses a fresh state; its time covers creating the state, loading
// the file, running it and closing the state.
//
// With --peer the comparison is between like runs: the engine and the peer
// each run every script as a fresh process (the engine as "lua_bench FILE",
// the peer as "INTERPRETER FILE"), each started the same way (through the
// shell, output read through a pipe), and the best of N wall times of each
// is compared; the ratio column is engine / peer of those. The engine's best
// run inside this warm process (no process start, no program loading) is
// printed beside it but not compared, since the peer has no such figure.
// Printed with the figures, as left out or not alike: each process's start
// (measured alone on an empty script, on both sides, and included in both
// columns); the libraries each side opens (the peer opens all of its
// standard libraries, the engine's runner the five above); the peer is
// another build of another version of the language, linked to its library
// as a shared object.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"
#include "framework/script/lua/lualib.h"

namespace {

const char *const kScripts[] = {"fib.lua",     "loops.lua",   "strings.lua", "tables.lua",
                                "methods.lua", "closures.lua", "coroutines.lua", "objects.lua"};

// --- the file layer of this program: plain stdio ----------------------------

void *FileOpen(const char *name, int mode) {
  return std::fopen(name, mode == LUAL_FILEMODE_BINARY ? "rb" : "r");
}
size_t FileRead(void *f, void *buffer, size_t size) {
  return std::fread(buffer, 1, size, static_cast<FILE *>(f));
}
int FileEof(void *f) { return std::feof(static_cast<FILE *>(f)); }
int FileNotOpen(void *f) { return std::ferror(static_cast<FILE *>(f)); }
void FileClose(void *f) { std::fclose(static_cast<FILE *>(f)); }

const luaL_FileOps kStdioFiles = {FileOpen, FileRead, FileEof, FileNotOpen, FileClose};

// --- running a script ---------------------------------------------------------

// Output of print while a script of the fixed set runs.
std::string *g_captured = nullptr;

// print for the fixed set: the same text as the library's print, kept.
int CapturePrint(lua_State *L) {
  int n = lua_gettop(L);
  for (int i = 1; i <= n; i++) {
    lua_pushstring(L, "tostring");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char *s = lua_tostring(L, -1);
    if (!s) return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) *g_captured += '\t';
    *g_captured += s;
    lua_pop(L, 1);
  }
  *g_captured += '\n';
  return 0;
}

struct RunResult {
  bool ok;
  double seconds;
  std::string error;
};

RunResult RunScript(const std::string &path, bool capture) {
  auto start = std::chrono::steady_clock::now();
  lua_State *L = lua_open();
  RunResult r{false, 0, ""};
  if (!L) {
    r.error = "cannot create a state";
    return r;
  }
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  luaopen_math(L);
  lua_settop(L, 0);
  if (capture) lua_register(L, "print", CapturePrint);
  int status = luaL_loadfile(L, path.c_str());
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) {
    const char *msg = lua_tostring(L, -1);
    r.error = msg ? msg : "(error object is not a string)";
  }
  lua_close(L);
  r.ok = status == 0;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// Runs a program on a file as a fresh process (through the shell, standard
// output read through a pipe, standard error dropped) and returns its wall
// time in seconds from the start to its exit, or -1 when it failed; what it
// printed is returned in out. (The Windows build times the engine alone: its
// peer runs on the host.)
double RunProcess(const std::string &program, const std::string &path, std::string *out) {
#ifdef _WIN32
  (void)program;
  (void)path;
  out->clear();
  return -1;
#else
  std::string command = "'" + program + "' '" + path + "' 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  FILE *p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buff[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(buff, 1, sizeof(buff), p)) > 0) out->append(buff, n);
  int status = pclose(p);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
#endif
}

// The best of repeat process runs of program on path (-1 when a run
// failed); out holds the last run's output.
double BestProcess(const std::string &program, const std::string &path, int repeat, std::string *out) {
  double best = -1;
  for (int i = 0; i < repeat; i++) {
    double s = RunProcess(program, path, out);
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// This program's own file, to start the engine as a process of its own.
std::string OwnProgram(const char *argv0) {
#ifndef _WIN32
  char buff[4096];
  ssize_t n = readlink("/proc/self/exe", buff, sizeof(buff) - 1);
  if (n > 0) return std::string(buff, size_t(n));
#endif
  return argv0;
}

// Process start alone: both programs on an empty script, best of repeat.
void PrintProcessStart(const std::string &self, const std::string &peer, int repeat) {
#ifndef _WIN32
  char name[] = "/tmp/lua_bench_emptyXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return;
  close(fd);
  std::string out;
  double engine = BestProcess(self, name, repeat, &out);
  double other = BestProcess(peer, name, repeat, &out);
  unlink(name);
  std::printf("process start alone (an empty script, best of %d): engine %.1f ms, peer %.1f ms\n", repeat,
              engine * 1000, other * 1000);
#else
  (void)self;
  (void)peer;
  (void)repeat;
#endif
}

int RunFixedSet(int repeat, const std::string &peer, const std::string &self) {
  if (!peer.empty()) {
    std::printf("engine and peer each as a fresh process per run, best of %d wall times (process start,\n"
                "loading, running, closing; both started through the shell, output through a pipe);\n"
                "ratio = engine / peer of those. The engine's best run inside this warm process\n"
                "(no process start) is shown beside them, not compared.\n",
                repeat);
    std::printf("not alike: the peer opens all its standard libraries, the engine's runner base,\n"
                "coroutine, string, table and math; the peer is another version of the language\n"
                "linked to its library as a shared object.\n");
    PrintProcessStart(self, peer, repeat);
    std::printf("%-16s %10s %10s %10s %8s  %s\n", "script", "in-proc ms", "engine ms", "peer ms", "ratio",
                "output");
  } else {
    std::printf("best of %d runs inside this process (state, loading, running, closing; no process start)\n",
                repeat);
    std::printf("%-16s %10s\n", "script", "engine ms");
  }
  int failures = 0;
  double total = 0, proctotal = 0, peertotal = 0;
  bool allTimed = true;
  for (const char *name : kScripts) {
    std::string path = std::string(VELM_BENCH_SCRIPT_DIR) + "/" + name;
    std::string output;
    double best = -1;
    for (int i = 0; i < repeat; i++) {
      output.clear();
      g_captured = &output;
      RunResult r = RunScript(path, true);
      g_captured = nullptr;
      if (!r.ok) {
        std::printf("%-16s failed: %s\n", name, r.error.c_str());
        best = -1;
        failures++;
        break;
      }
      if (best < 0 || r.seconds < best) best = r.seconds;
    }
    if (best < 0) {
      allTimed = false;
      continue;
    }
    total += best;
    std::printf("%-16s %10.1f", name, best * 1000);
    if (!peer.empty()) {
      std::string procout, peerout;
      double procbest = BestProcess(self, path, repeat, &procout);
      double peerbest = BestProcess(peer, path, repeat, &peerout);
      if (procbest < 0 || peerbest < 0) {
        std::printf(" %10s %10s %8s  %s", procbest < 0 ? "failed" : "-", peerbest < 0 ? "failed" : "-", "-",
                    "-");
        allTimed = false;
        if (procbest < 0) failures++;  // the engine's own run failed
      } else {
        proctotal += procbest;
        peertotal += peerbest;
        const bool same = peerout == output && procout == output;
        std::printf(" %10.1f %10.1f %8.2f  %s", procbest * 1000, peerbest * 1000, procbest / peerbest,
                    same ? "same" : "DIFFERENT");
        if (!same) failures++;
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("%-16s %10.1f", "total", total * 1000);
  if (!peer.empty() && allTimed && peertotal > 0)
    std::printf(" %10.1f %10.1f %8.2f", proctotal * 1000, peertotal * 1000, proctotal / peertotal);
  std::printf("\n");
  return failures == 0 ? 0 : 1;
}

int RunFiles(const std::vector<std::string> &files) {
  int failures = 0;
  for (const std::string &file : files) {
    RunResult r = RunScript(file, false);
    std::fflush(stdout);
    if (!r.ok) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), r.error.c_str());
      failures++;
    } else {
      std::fprintf(stderr, "%s: %.1f ms\n", file.c_str(), r.seconds * 1000);
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
  // What print writes is compared byte for byte with the host's output.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  luaL_setfileops(&kStdioFiles);
  int repeat = 3;
  std::string peer;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
      if (repeat < 1) repeat = 1;
    } else if (arg == "--peer" && i + 1 < argc) {
      peer = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s [--repeat N] [--peer INTERPRETER] | FILE...\n", argv[0]);
      return 0;
    } else {
      files.push_back(arg);
    }
  }
  if (!files.empty()) return RunFiles(files);
  return RunFixedSet(repeat, peer, OwnProgram(argv[0]));
}
