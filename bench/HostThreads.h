// HostThreads: the CPU time of every thread of another process, read from
// the host's /proc through Wine's drive Z: (the bench runs under Wine).
// Wine's own GetProcessTimes of another process misses most of what the
// process spends (the Direct3D command thread, the software renderer's
// threads), so the bench reads the host's figures: every thread of the Unix
// process, Windows threads and host-only threads alike. The same way it
// reads the Wine server's CPU time (a host process of its own, which does
// part of the work of every Windows program it serves) and its own.
#ifndef VELM_BENCH_HOSTTHREADS_H
#define VELM_BENCH_HOSTTHREADS_H

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace hostthreads {

// One thread: its host name (comm) and its CPU time so far.
struct ThreadTime {
    std::string name;
    uint64_t ns = 0;
};
// By thread id.
using Sample = std::map<unsigned long, ThreadTime>;

const char kProc[] = "Z:\\proc";

inline std::string ReadProcFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
    return text;
}

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

inline bool IsNumber(const char* name) {
    if (*name == '\0') return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

// The host process id of the process whose command line holds part (case
// blind; e.g. its unique scratch folder), or 0 when none does.
inline unsigned long FindProcess(const std::string& part) {
    const std::string wanted = Lower(part);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(kProc) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    unsigned long pid = 0;
    do {
        if (!IsNumber(found.cFileName)) continue;
        std::string line = ReadProcFile(std::string(kProc) + "\\" + found.cFileName + "\\cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (Lower(line).find(wanted) != std::string::npos) {
            pid = std::strtoul(found.cFileName, nullptr, 10);
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return pid;
}

// The value of one variable in a host process's environment ("" when unset
// or unreadable).
inline std::string EnvironmentValue(unsigned long pid, const std::string& name) {
    const std::string text = ReadProcFile(std::string(kProc) + "\\" + std::to_string(pid) + "\\environ");
    const std::string key = name + "=";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, key.size(), key) == 0) return text.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return "";
}

// The Wine prefix of the calling program (Wine hands the host environment
// on to its programs), "" when none is set.
inline std::string OwnWinePrefix() {
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("WINEPREFIX", value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// The host processes whose name (comm: Wine names each host process after
// its program, cut to the kernel's 15 characters) begins with name, case
// blind, and whose environment names the calling program's Wine prefix.
inline std::vector<unsigned long> FindInPrefix(const std::string& name) {
    const std::string wanted = Lower(name);
    const std::string prefix = OwnWinePrefix();
    std::vector<unsigned long> pids;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(kProc) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return pids;
    do {
        if (!IsNumber(found.cFileName)) continue;
        const std::string comm = Lower(ReadProcFile(std::string(kProc) + "\\" + found.cFileName + "\\comm"));
        if (comm.compare(0, wanted.size(), wanted) != 0) continue;
        const unsigned long pid = std::strtoul(found.cFileName, nullptr, 10);
        if (EnvironmentValue(pid, "WINEPREFIX") == prefix) pids.push_back(pid);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return pids;
}

// The host process id of the Wine server that serves the calling program
// (wineserver or wineserver64 of the same prefix), 0 when none is found.
inline unsigned long FindWineServer() {
    const std::vector<unsigned long> pids = FindInPrefix("wineserver");
    return pids.size() == 1 ? pids[0] : 0;
}

// The host process id of the calling program itself: the one process of its
// program's name in its prefix, 0 when there is not exactly one. (Z:\proc\self
// would not do: Wine's server opens files for its programs, so there "self"
// is the server.)
inline unsigned long OwnProcess() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name(path, length);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::vector<unsigned long> pids = FindInPrefix(name.substr(0, 15));
    return pids.size() == 1 ? pids[0] : 0;
}

// The CPU time (user and system) of one thread in ns: the scheduler's own
// figure where the kernel keeps one, else the 10 ms ticks of its stat line.
inline uint64_t ThreadNs(const std::string& folder) {
    const std::string sched = ReadProcFile(folder + "\\schedstat");
    if (!sched.empty()) return std::strtoull(sched.c_str(), nullptr, 10);
    const std::string stat = ReadProcFile(folder + "\\stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // After the name: state, then fields 4.. ; utime and stime are 14 and 15.
    const char* p = stat.c_str() + close + 1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return (utime + stime) * 10000000ull;  // USER_HZ is 100 on Linux
}

// Every thread of the host process now; empty when it is gone.
inline Sample TakeSample(unsigned long pid) {
    Sample sample;
    const std::string tasks = std::string(kProc) + "\\" + std::to_string(pid) + "\\task";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((tasks + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return sample;
    do {
        if (!IsNumber(found.cFileName)) continue;
        const std::string folder = tasks + "\\" + found.cFileName;
        ThreadTime& t = sample[std::strtoul(found.cFileName, nullptr, 10)];
        t.name = ReadProcFile(folder + "\\comm");
        while (!t.name.empty() && (t.name.back() == '\n' || t.name.back() == '\r')) t.name.pop_back();
        t.ns = ThreadNs(folder);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return sample;
}

// The CPU time of every thread of a sample together, in ns.
inline uint64_t TotalNs(const Sample& sample) {
    uint64_t total = 0;
    for (const auto& entry : sample) total += entry.second.ns;
    return total;
}

// The CPU time a process spent between two samples, in ns (threads that
// ended in between are missing from the later sample: their time is lost,
// which the bench's processes do not meet in the intervals it measures).
inline uint64_t SpentNs(const Sample& before, const Sample& after) {
    uint64_t total = 0;
    for (const auto& entry : after) {
        const auto old = before.find(entry.first);
        total += entry.second.ns - (old != before.end() ? old->second.ns : 0);
    }
    return total;
}

// The host's load average line (1, 5 and 15 minutes), for the record of how
// busy the machine was.
inline std::string LoadAverage() {
    std::string line = ReadProcFile(std::string(kProc) + "\\loadavg");
    const size_t end = line.find(' ', line.find(' ', line.find(' ') + 1) + 1);
    return end == std::string::npos ? line : line.substr(0, end);
}

// Prints, for the interval between two samples of the process pid, each
// thread's share of a core (threads of one name family such as
// "llvmpipe-0".."llvmpipe-7" summed; the process's first thread as "main
// thread"), the total, and the total per frame when frames > 0.
inline void PrintThreads(unsigned long pid, const Sample& before, const Sample& after, double seconds,
                         unsigned long long frames) {
    std::map<std::string, std::pair<uint64_t, int>> groups;  // ns, threads
    uint64_t total = 0;
    for (const auto& entry : after) {
        const auto old = before.find(entry.first);
        const uint64_t ns = entry.second.ns - (old != before.end() ? old->second.ns : 0);
        total += ns;
        std::string name = entry.first == pid ? std::string("main thread") : entry.second.name;
        // "llvmpipe-3" -> "llvmpipe-*"
        const size_t dash = name.find_last_of('-');
        if (dash != std::string::npos && dash + 1 < name.size() && IsNumber(name.c_str() + dash + 1))
            name = name.substr(0, dash + 1) + "*";
        groups[name].first += ns;
        groups[name].second += 1;
    }
    const double ms = seconds * 1000.0;
    for (const auto& g : groups) {
        if (g.second.first == 0) continue;
        std::printf("    %-22s %2d thread%s %6.1f%% of a core\n", g.first.c_str(), g.second.second,
                    g.second.second == 1 ? " " : "s", double(g.second.first) / 1e6 / ms * 100.0);
    }
    std::printf("    whole process             %6.1f%% of a core", double(total) / 1e6 / ms * 100.0);
    if (frames > 0) std::printf(", %.3f ms per frame", double(total) / 1e6 / double(frames));
    std::printf("\n");
}

}  // namespace hostthreads

#endif  // VELM_BENCH_HOSTTHREADS_H
