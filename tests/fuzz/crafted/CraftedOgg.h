// Ogg Vorbis files made from nothing, for the audio tests and the sound fuzz
// target: a whole, playable stream of silence whose setup header carries a
// codebook of any size (the hostile shape: a few bytes that declare
// millions of entries).
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDOGG_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDOGG_H

#include <cstdint>
#include <string>
#include <vector>

namespace crafted {

// Ogg pages of one logical stream holding packets in order; the first page
// is the stream's first (BOS), the last its last (EOS). Each header packet
// starts a page of its own (granule 0); the audio packets share pages, the
// granule after audio packet i being i * granuleStep.
std::string OggStream(const std::vector<std::string>& headerPackets,
                      const std::vector<std::string>& audioPackets, uint32_t serial,
                      int64_t granuleStep);

// A mono stream of silence at 8000 Hz, about seconds long, whose one
// codebook has entries entries, all used (codewords of equal length, so
// entries is a power of two from 2 up to 2^22). Its setup packet holds the
// codebook in a dozen bytes whatever its size.
// serial: the stream's serial number (links of a chained file differ).
std::string SilentVorbis(uint32_t entries, double seconds = 0.5, uint32_t serial = 0x5EED);

// Three links, the last cut after its identification header: the file
// reader, opening it seekable, reads the second link's headers whole and
// fails on the third's (dropping what it read both with).
std::string ChainedWithCutLastLink();

// The setup packet SilentVorbis uses.
std::string SilentVorbisSetup(uint32_t entries);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDOGG_H
