/*
 * Keeps recorded lines in one list shared by the whole process and, once a path is set, copies
 * each new line to that file. One mutex guards both list and path, and readers get a copy or an
 * index, so other threads may go on adding.
 */
#include "tests/framework/app/win32/support/Journal.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
std::string& FilePath() {
    static std::string path;
    return path;
}
}  // namespace

void JournalAdd(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    line[sizeof(line) - 1] = '\0';
    std::lock_guard<std::mutex> guard(Lock());
    Lines().push_back(line);
    if (!FilePath().empty()) {
        // Opening and closing the file for each line puts it on disk before the call returns.
        if (FILE* file = fopen(FilePath().c_str(), "ab")) {
            fprintf(file, "%s\n", line);
            fclose(file);
        }
    }
}

std::vector<std::string> JournalLines() {
    std::lock_guard<std::mutex> guard(Lock());
    return Lines();
}

void JournalClear() {
    std::lock_guard<std::mutex> guard(Lock());
    Lines().clear();
}

void JournalSetFile(const char* path) {
    std::lock_guard<std::mutex> guard(Lock());
    FilePath() = path ? path : "";
}

// Takes no lock itself: JournalFind does, and std::mutex must not be locked twice by one thread.
bool JournalHas(const std::string& text) { return JournalFind(text) >= 0; }

int JournalFind(const std::string& text, int start) {
    std::lock_guard<std::mutex> guard(Lock());
    const std::vector<std::string>& lines = Lines();
    for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < lines.size(); ++i) {
        if (lines[i] == text) return static_cast<int>(i);
    }
    return -1;
}
