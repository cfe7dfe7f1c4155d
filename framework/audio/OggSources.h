// The decoder's two data sources: a copy of a file in memory, and an open
// framework file. Both answer libvorbisfile's callbacks; only the low 32 bits
// of a seek offset are used (files are smaller than 2 GB).
#ifndef VELM_FRAMEWORK_AUDIO_OGGSOURCES_H
#define VELM_FRAMEWORK_AUDIO_OGGSOURCES_H

#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

class TFile;

// A file copied into memory; owned by the decoder once opened over it.
struct TSoundMemorySource {
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t position = 0;
};

// Copies the whole file into a new memory source and closes the file; null
// when the file cannot be read whole (the file is closed either way).
TSoundMemorySource* ReadMemorySource(TFile* file);
// Frees a memory source that no decoder owns.
void FreeMemorySource(TSoundMemorySource* source);

// Memory source: read answers whole items (bytes / size); seek answers -1
// for an unknown origin and clamps the position into 0..size.
size_t MemorySourceRead(void* destination, size_t size, size_t count, void* source);
int MemorySourceSeek(void* source, ogg_int64_t offset, int whence);
int MemorySourceClose(void* source);
long MemorySourceTell(void* source);

// File source: read answers whole items and steps back over a partial one;
// seek maps SEEK_CUR/END to the file's current/end origins and every other
// origin (SEEK_SET included) to its start, and always answers 0.
size_t FileSourceRead(void* destination, size_t size, size_t count, void* file);
int FileSourceSeek(void* file, ogg_int64_t offset, int whence);
int FileSourceClose(void* file);
long FileSourceTell(void* file);

ov_callbacks MemorySourceCallbacks();
ov_callbacks FileSourceCallbacks();

#endif  // VELM_FRAMEWORK_AUDIO_OGGSOURCES_H
