// Small file helpers for tests that make their own fixtures: unique names
// (the process id and a counter, so parallel test processes never collide),
// folders, whole-file reads and writes.
#ifndef VELM_TESTS_FRAMEWORK_CORE_SCRATCHFILES_H
#define VELM_TESTS_FRAMEWORK_CORE_SCRATCHFILES_H

#include <cstdio>
#include <string>
#include <sys/stat.h>

#if defined(_WIN32)
#include <direct.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace scratch {

inline int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// "<prefix>_<pid>_<n>", new on every call within this process.
inline std::string UniqueName(const char* prefix) {
    static int counter = 0;
    return std::string(prefix) + "_" + std::to_string(ProcessId()) + "_" +
           std::to_string(++counter);
}

inline bool MakeFolder(const std::string& path) {
#if defined(_WIN32)
    return _mkdir(path.c_str()) == 0;
#else
    return mkdir(path.c_str(), 0777) == 0;
#endif
}

inline bool RemoveFolder(const std::string& path) {
#if defined(_WIN32)
    return _rmdir(path.c_str()) == 0;
#else
    return rmdir(path.c_str()) == 0;
#endif
}

inline bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// The whole file; binary keeps the bytes as stored (CR LF on Windows for
// text written in text mode), text mode reads them back as "\n".
inline std::string ReadAll(const std::string& path, bool binary) {
    std::string data;
    std::FILE* f = std::fopen(path.c_str(), binary ? "rb" : "r");
    if (f == nullptr) return data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
    return data;
}

inline bool WriteAll(const std::string& path, const std::string& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace scratch

#endif  // VELM_TESTS_FRAMEWORK_CORE_SCRATCHFILES_H
