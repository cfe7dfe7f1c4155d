// The trace log: the program's one diagnostic channel.
//
// Each call appends one line "<local time, 24 characters>: <text>\n" to
// "<folder>/logfile.txt". The file is deleted when the folder is set, reopened
// for every line and written at a saved offset; once that offset passes
// 102,400 bytes, writing restarts at 51,200 behind a wrap banner, so the file
// stays a little above 100 KB and the newest lines follow the last banner.
// Lines end in "\n" alone on every system (the file is written in binary
// mode). A line that cannot go to the log file is added at the end of the
// fallback file, leaving the log's offset unchanged.
// With no folder set the log is off and every call returns at once.
//
// All entry points are safe from any thread: one process-wide lock covers the
// log path, the write offset and the file, so each line is written whole.
#ifndef VELM_FRAMEWORK_CORE_TRACELOG_H
#define VELM_FRAMEWORK_CORE_TRACELOG_H

#include <cstdarg>
#include <cstdint>
#include <ctime>

#include "framework/core/str.h"

// Longest text part of a line; longer texts are cut.
const int32_t kTraceLogMaxText = 29999;
// Once the write offset is above this, the next line goes to kTraceLogWrapOffset.
const int32_t kTraceLogWrapLimit = 102400;
const int32_t kTraceLogWrapOffset = 51200;
// Written at kTraceLogWrapOffset before the first line after a wrap.
extern const char kTraceLogWrapBanner[];

// null: logging off. Otherwise creates the folder when missing (one level),
// deletes an existing "<folder>/logfile.txt" and starts writing at offset 0.
void SetLogFolder(const char* folder);
// A private copy of the log path ("" while logging is off).
str GetLogPath();

// Logs the printf-style formatted text. The format must be the program's own
// text: pass anything that comes from outside (file contents, script or
// server text, paths) as an argument of "%s", or use TraceLogText.
void TraceLog(const char* format, ...) VELM_PRINTF_FORMAT(1, 2);
void TraceLogV(const char* format, va_list args) VELM_PRINTF_FORMAT(1, 0);
// Logs text as it stands; '%' has no meaning here.
void TraceLogText(const char* text);

// The local-time text of a log line: "Www Mmm DD hh:mm:ss YYYY" (day
// zero-padded, 24 characters for years 1000 to 9999). out needs 32 bytes.
void FormatLogTime(const std::tm& local, char out[32]);

// --- test seam -------------------------------------------------------------
// Fills *out with the current local time; returns false when it is unknown
// (the line then carries a time of all zeros).
typedef bool (*TLogLocalTimeSource)(std::tm* out);
// null restores the system's local time.
void SetLogLocalTimeSource(TLogLocalTimeSource source);
// The file tried when the log file cannot be opened or created. null
// restores the default "c:\tessary.log".
void SetLogFallbackPath(const char* path);

#endif  // VELM_FRAMEWORK_CORE_TRACELOG_H
