/*
 * Moves whole texts between strings and files under the user folder, and steps through that
 * folder's save files. Reading and writing keep no state between calls, but the listing shares one
 * cursor for the whole run, so each call continues where the last one stopped.
 */
#include "game/program/UserFiles.h"

#include <cstring>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TFileData.h"

const char kSaveFileExtension[] = ".velm2";

namespace {
const char kUserPrefix[] = "user:";
// Bytes read per block (one more holds the terminating NUL).
const int32_t kReadBlock = 1023;

// The last name of the user folder that the listing looked at; never reset.
str& SaveFileCursor() {
    static str cursor;
    return cursor;
}

bool EndsWith(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}
}  // namespace

bool WriteUserFile(str name, str text) {
    TFile file;
    if (!file.Open(str(kUserPrefix) + name, kFileWriteText)) return false;
    // The length ends at the first NUL, so text beyond one is not written.
    const int32_t length = static_cast<int32_t>(strlen(text.CStr()));
    return file.Write(text.CStr(), length) == length;
}

str ReadUserFile(str name) {
    TFile file;
    std::string text;
    if (!file.Open(str(kUserPrefix) + name, kFileReadText)) return str();
    char block[kReadBlock + 1];
    while (!file.Eof()) {
        const int32_t count = file.Read(block, kReadBlock);
        // Ends the loop on a failed or empty read even if the end of file is not reported, and
        // keeps a negative count from being used as an index below.
        if (count <= 0) break;
        block[count] = '\0';
        text += block;  // up to the block's first NUL
    }
    return str(text.c_str());
}

str NextSaveFileName() {
    str& cursor = SaveFileCursor();
    while (FindNextFileName(kUserPrefix, cursor, false)) {
        const char* name = cursor.CStr();
        // The cursor has already moved on, so a skipped name is not met again.
        if (!EndsWith(name, kSaveFileExtension)) continue;
        // For "user:slot1.velm2" this is 16 - 5 - 6 = 5, leaving "slot1".
        const size_t length = strlen(name) - strlen(kUserPrefix) - strlen(kSaveFileExtension);
        return str(std::string(name + strlen(kUserPrefix), length).c_str());
    }
    return str();
}
