#include "framework/core/TraceLog.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

const char kTraceLogWrapBanner[] =
    "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

namespace {

const char kLogFileName[] = "/logfile.txt";
const char kDefaultFallbackPath[] = "c:\\tessary.log";
const int32_t kTimeTextSize = 32;

// Everything below is guarded by gLogMutex: the log is written from the main
// thread, the cursor thread and the web client's request threads.
std::mutex gLogMutex;
int32_t gWriteOffset = 0;
TLogLocalTimeSource gTimeSource = nullptr;
const char* gFallbackPath = kDefaultFallbackPath;
// Built under the lock, so one buffer serves every thread.
char gLine[kTimeTextSize + 2 + kTraceLogMaxText + 2];

// Made on first use, so a log call from another file's static initialiser
// still finds it, and never destroyed, so a thread that logs while the
// program exits finds it too.
str& LogPath() {
    static str* path = new str;
    return *path;
}

str& FallbackStorage() {
    static str* path = new str;
    return *path;
}

bool SystemLocalTime(std::tm* out) {
    std::time_t now = std::time(nullptr);
#if defined(_WIN32)
    // The CRT's localtime keeps its result per thread.
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return false;
    *out = *local;
    return true;
#else
    return localtime_r(&now, out) != nullptr;
#endif
}

void MakeOneFolder(const char* folder) {
#if defined(_WIN32)
    _mkdir(folder);
#else
    mkdir(folder, 0777);
#endif
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// Binary mode: a line ends in "\n" on every system, and offsets are bytes.
std::FILE* OpenForUpdate(const char* path) {
    std::FILE* file = std::fopen(path, "r+b");
    if (file == nullptr) file = std::fopen(path, "wb");
    return file;
}

// Writes the first lineLength bytes of gLine (the whole line) to the log
// file at the saved offset. When the log file cannot be opened or created
// the line is added at the end of the fallback file instead, and the log's
// offset stays where it is. Caller holds gLogMutex.
void WriteLineLocked(int32_t lineLength) {
    const str& path = LogPath();
    std::FILE* file = OpenForUpdate(path.CStr());
    if (file == nullptr) {
        std::FILE* fallback = std::fopen(gFallbackPath, "ab");
        if (fallback == nullptr) return;
        std::fwrite(gLine, 1, static_cast<size_t>(lineLength), fallback);
        std::fclose(fallback);
        return;
    }

    if (gWriteOffset > kTraceLogWrapLimit) {
        std::fseek(file, kTraceLogWrapOffset, SEEK_SET);
        std::fputs(kTraceLogWrapBanner, file);
    } else {
        std::fseek(file, gWriteOffset, SEEK_SET);
    }
    std::fwrite(gLine, 1, static_cast<size_t>(lineLength), file);
    long position = std::ftell(file);
    if (position >= 0) gWriteOffset = static_cast<int32_t>(position);
    std::fflush(file);
    std::fclose(file);
}

// Puts the time text and ": " at the start of gLine; returns their length.
// Caller holds gLogMutex.
int32_t BeginLineLocked() {
    std::tm local;
    std::memset(&local, 0, sizeof local);
    TLogLocalTimeSource source = gTimeSource ? gTimeSource : SystemLocalTime;
    if (!source(&local)) std::memset(&local, 0, sizeof local);
    char timeText[kTimeTextSize];
    FormatLogTime(local, timeText);
    size_t n = std::strlen(timeText);
    std::memcpy(gLine, timeText, n);
    gLine[n] = ':';
    gLine[n + 1] = ' ';
    return static_cast<int32_t>(n + 2);
}

// Ends the line whose text part (textLength bytes) follows the prefix.
int32_t EndLine(int32_t prefixLength, int32_t textLength) {
    int32_t end = prefixLength + textLength;
    gLine[end] = '\n';
    gLine[end + 1] = '\0';
    return end + 1;
}

}  // namespace

void FormatLogTime(const std::tm& local, char out[32]) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = (local.tm_wday >= 0 && local.tm_wday < 7) ? kDays[local.tm_wday] : "???";
    const char* month = (local.tm_mon >= 0 && local.tm_mon < 12) ? kMonths[local.tm_mon] : "???";
    // Clamped so the text never outgrows its 24 characters.
    std::snprintf(out, kTimeTextSize, "%s %s %02d %02d:%02d:%02d %04d", day, month,
                  Clamp(local.tm_mday, 0, 99), Clamp(local.tm_hour, 0, 99),
                  Clamp(local.tm_min, 0, 99), Clamp(local.tm_sec, 0, 99),
                  Clamp(local.tm_year + 1900, 0, 9999));
}

void SetLogFolder(const char* folder) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    str& path = LogPath();
    if (folder == nullptr) {
        path = str();
        return;
    }
    MakeOneFolder(folder);
    path = str(folder) + str(kLogFileName);
    std::remove(path.CStr());
    gWriteOffset = 0;
}

str GetLogPath() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    // A fresh record: the caller's copy must not share a count with ours.
    return str(LogPath().CStr());
}

void TraceLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TraceLogV(format, args);
    va_end(args);
}

void TraceLogV(const char* format, va_list args) {
    if (format == nullptr) return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (LogPath().IsEmpty()) return;
    int32_t prefix = BeginLineLocked();
    char* text = gLine + prefix;
    const size_t room = kTraceLogMaxText + 1;
    text[0] = '\0';
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, room, format, copy);
    va_end(copy);
    // Some C libraries leave a cut text unterminated: end it here.
    text[kTraceLogMaxText] = '\0';
    int32_t length = static_cast<int32_t>(std::strlen(text));
    WriteLineLocked(EndLine(prefix, length));
}

void TraceLogText(const char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (LogPath().IsEmpty()) return;
    int32_t prefix = BeginLineLocked();
    int32_t length = 0;
    while (length < kTraceLogMaxText && text[length] != '\0') ++length;
    std::memcpy(gLine + prefix, text, static_cast<size_t>(length));
    WriteLineLocked(EndLine(prefix, length));
}

void SetLogLocalTimeSource(TLogLocalTimeSource source) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gTimeSource = source;
}

void SetLogFallbackPath(const char* path) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (path == nullptr) {
        gFallbackPath = kDefaultFallbackPath;
        return;
    }
    FallbackStorage() = str(path);
    gFallbackPath = FallbackStorage().CStr();
}
