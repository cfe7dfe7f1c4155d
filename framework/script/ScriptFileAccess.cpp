#include "framework/script/ScriptFileAccess.h"

#include <cstdint>

#include "framework/core/files/TFile.h"

namespace {

void* OpenFile(const char* name, int mode) {
    return FileOpen(name, mode == LUAL_FILEMODE_BINARY ? kFileReadBinary : kFileReadText);
}

size_t ReadFile(void* file, void* buffer, size_t size) {
    int32_t count = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
    int32_t read = FileRead(static_cast<TFile*>(file), buffer, count);
    return read > 0 ? static_cast<size_t>(read) : 0;
}

int IsEndOfFile(void* file) {
    return FileEof(static_cast<TFile*>(file)) ? 1 : 0;
}

int IsNotOpen(void* file) {
    return FileNotOpen(static_cast<TFile*>(file)) ? 1 : 0;
}

void CloseFile(void* file) {
    FileClose(static_cast<TFile*>(file));
}

const luaL_FileOps kScriptFileOps = {OpenFile, ReadFile, IsEndOfFile, IsNotOpen, CloseFile};

}  // namespace

const luaL_FileOps* GetScriptFileOps() {
    return &kScriptFileOps;
}

void InstallScriptFileAccess() {
    if (!luaL_getfileops()) luaL_setfileops(&kScriptFileOps);
}
