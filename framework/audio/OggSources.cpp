#include "framework/audio/OggSources.h"

#include <cstdio>
#include <cstring>

#include "framework/core/files/TFile.h"

TSoundMemorySource* ReadMemorySource(TFile* file) {
    if (file == nullptr) return nullptr;
    FileSeek(file, 0, kSeekEnd);
    const int32_t length = FileTell(file);
    FileSeek(file, 0, kSeekStart);
    TSoundMemorySource* source = nullptr;
    if (length >= 0) {
        source = new TSoundMemorySource;
        source->size = length;
        source->bytes = new uint8_t[length > 0 ? length : 1];
        // A short read means the copy is not the file: refuse it rather
        // than decode a truncated sound.
        if (FileRead(file, source->bytes, length) != length) {
            FreeMemorySource(source);
            source = nullptr;
        }
    }
    FileClose(file);
    return source;
}

void FreeMemorySource(TSoundMemorySource* source) {
    if (source == nullptr) return;
    delete[] source->bytes;
    delete source;
}

size_t MemorySourceRead(void* destination, size_t size, size_t count, void* opaque) {
    TSoundMemorySource* source = static_cast<TSoundMemorySource*>(opaque);
    if (size == 0 || count == 0) return 0;
    const size_t left = static_cast<size_t>(source->size - source->position);
    // Whole items only, so the answer is an item count as the decoder expects.
    size_t items = count;
    if (items > left / size) items = left / size;
    const size_t n = items * size;
    std::memcpy(destination, source->bytes + source->position, n);
    source->position += static_cast<int32_t>(n);
    return items;
}

int MemorySourceSeek(void* opaque, ogg_int64_t offset, int whence) {
    TSoundMemorySource* source = static_cast<TSoundMemorySource*>(opaque);
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
    int64_t position;
    switch (whence) {
        case SEEK_SET: position = low; break;
        case SEEK_END: position = static_cast<int64_t>(source->size) + low; break;
        case SEEK_CUR: position = static_cast<int64_t>(source->position) + low; break;
        default: return -1;
    }
    if (position < 0) position = 0;
    if (position > source->size) position = source->size;
    source->position = static_cast<int32_t>(position);
    return 0;
}

int MemorySourceClose(void* opaque) {
    FreeMemorySource(static_cast<TSoundMemorySource*>(opaque));
    return 0;
}

long MemorySourceTell(void* opaque) { return static_cast<TSoundMemorySource*>(opaque)->position; }

size_t FileSourceRead(void* destination, size_t size, size_t count, void* opaque) {
    TFile* file = static_cast<TFile*>(opaque);
    if (size == 0 || count == 0) return 0;
    const size_t wanted = size * count;
    const int32_t ask = wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(wanted);
    const int32_t got = FileRead(file, destination, ask);
    if (got <= 0) return 0;
    const size_t items = static_cast<size_t>(got) / size;
    const int32_t partial = static_cast<int32_t>(static_cast<size_t>(got) - items * size);
    if (partial > 0) FileSeek(file, -partial, kSeekCurrent);
    return items;
}

int FileSourceSeek(void* opaque, ogg_int64_t offset, int whence) {
    TFile* file = static_cast<TFile*>(opaque);
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
    switch (whence) {
        case SEEK_CUR: FileSeek(file, low, kSeekCurrent); break;
        case SEEK_END: FileSeek(file, low, kSeekEnd); break;
        // Any other origin is the start.
        default: FileSeek(file, low, kSeekStart); break;
    }
    return 0;
}

int FileSourceClose(void* opaque) {
    FileClose(static_cast<TFile*>(opaque));
    return 0;
}

long FileSourceTell(void* opaque) { return FileTell(static_cast<TFile*>(opaque)); }

ov_callbacks MemorySourceCallbacks() {
    ov_callbacks callbacks;
    callbacks.read_func = &MemorySourceRead;
    callbacks.seek_func = &MemorySourceSeek;
    callbacks.close_func = &MemorySourceClose;
    callbacks.tell_func = &MemorySourceTell;
    return callbacks;
}

ov_callbacks FileSourceCallbacks() {
    ov_callbacks callbacks;
    callbacks.read_func = &FileSourceRead;
    callbacks.seek_func = &FileSourceSeek;
    callbacks.close_func = &FileSourceClose;
    callbacks.tell_func = &FileSourceTell;
    return callbacks;
}
