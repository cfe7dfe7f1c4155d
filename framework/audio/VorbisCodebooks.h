// What an Ogg Vorbis file's codebooks ask of the decoder before it decodes.
//
// libvorbis builds each codebook's decoding table on the first read, and
// while it sorts the codewords it keeps a pointer and an index per used
// entry on the stack of the reading thread. A setup header may declare a
// codebook of millions of entries in a few bytes, which would overflow that
// stack; the files the encoder writes have at most a few thousand. The
// decoder's own state is private, so the setup headers it opened are read
// again here, through the decoder's own data source, and measured.
#ifndef VELM_FRAMEWORK_AUDIO_VORBISCODEBOOKS_H
#define VELM_FRAMEWORK_AUDIO_VORBISCODEBOOKS_H

#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

// The stack the reading threads are sure to have: Windows gives a thread
// the program's reserve (2 MiB as we link it, 1 MiB for most other hosts),
// other systems give more. The codebook sort may use a quarter of the least.
const size_t kDecoderThreadStackBytes = 1024 * 1024;
const size_t kCodebookStackBudget = kDecoderThreadStackBytes / 4;
// Stack the sort keeps per used entry: a pointer and an int.
const size_t kCodebookStackPerEntry = sizeof(void*) + sizeof(int);
// The most used entries one codebook may have.
const uint32_t kMaxCodebookUsedEntries =
    static_cast<uint32_t>(kCodebookStackBudget / kCodebookStackPerEntry);

// Reads a Vorbis setup header packet (type 5) as far as its codebooks:
// true with the most used entries of any one codebook in *largest, false
// when the packet is not a setup header or its codebooks are damaged.
bool LargestCodebookOfSetup(const uint8_t* packet, size_t bytes, uint32_t* largest);

// Reads again, through the decoder's data source, the setup header of every
// link the decoder opened (ov_open_callbacks succeeded), and answers whether
// each of their codebooks fits kMaxCodebookUsedEntries. false also when a
// setup header cannot be found again or read. The source's position is
// restored.
bool CodebooksFitDecoderStack(OggVorbis_File* decoder);

#endif  // VELM_FRAMEWORK_AUDIO_VORBISCODEBOOKS_H
