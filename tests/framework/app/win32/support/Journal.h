// The journal of the recording test doubles: every double of a neighbouring
// service (window manager, sound manager, display, renderer, host bridge...)
// appends one line per call that the framework's start-up, shut-down and
// window code make, so tests can assert the order. Thread-safe.
//
// In a helper program the journal also goes, line by line, to the file named
// by the environment variable VELM_JOURNAL, so the test that started the
// program reads it even when the program ends through exit().
#ifndef VELM_TESTS_CORE_WIN32_SUPPORT_JOURNAL_H
#define VELM_TESTS_CORE_WIN32_SUPPORT_JOURNAL_H

#include <string>
#include <vector>

#if defined(__GNUC__)
#define VELM_JOURNAL_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#else
#define VELM_JOURNAL_FORMAT
#endif

void JournalAdd(const char* format, ...) VELM_JOURNAL_FORMAT;
// The lines so far, in order.
std::vector<std::string> JournalLines();
void JournalClear();
// Appends every later line to path as well (null: stop).
void JournalSetFile(const char* path);
// True when some line equals text.
bool JournalHas(const std::string& text);
// Index of the first line equal to text at or after start, or -1.
int JournalFind(const std::string& text, int start = 0);

#endif  // VELM_TESTS_CORE_WIN32_SUPPORT_JOURNAL_H
