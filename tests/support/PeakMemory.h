// The most memory the test process has held at once so far (its peak
// resident or working set), for tests that show a load stays within a
// bound: the rise of the peak across a call is at least what the call
// held at its worst beyond what was held before.
#ifndef VELM_TESTS_SUPPORT_PEAKMEMORY_H
#define VELM_TESTS_SUPPORT_PEAKMEMORY_H

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

inline uint64_t PeakMemoryBytes() {
#if defined(_WIN32)
    typedef BOOL(WINAPI * TGetInfo)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    static TGetInfo getInfo = reinterpret_cast<TGetInfo>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryA("psapi.dll"), "GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (getInfo == nullptr || !getInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.PeakWorkingSetSize;
#else
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
#endif
}

#endif  // VELM_TESTS_SUPPORT_PEAKMEMORY_H
