// The script library's files in the user folder: whole text files written and
// read by name, and the listing of save files. Names are taken below "user:";
// the file layer refuses names that are absolute, carry a drive or climb out
// of the folder with "..", so a script can reach nothing else. Main thread
// only.
#ifndef VELM_GAME_PROGRAM_USERFILES_H
#define VELM_GAME_PROGRAM_USERFILES_H

#include "framework/core/str.h"

// The extension of save files.
extern const char kSaveFileExtension[];  // ".velm2"

// Creates or truncates "user:" + name as a text file and writes text; false
// when the file cannot be created or not all of it was written.
bool WriteUserFile(str name, str text);
// The content of "user:" + name read as text, up to the first NUL byte of
// each block read; "" when the file cannot be opened.
str ReadUserFile(str name);

// The next save file of the user folder after the last name looked at (a
// cursor kept for the whole run), without "user:" and the extension; ""
// when no further name is listed.
str NextSaveFileName();

#endif  // VELM_GAME_PROGRAM_USERFILES_H
