#include "framework/audio/VorbisCodebooks.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t kCodebookSync = 0x564342;
const uint8_t kSetupPacketType = 5;
const char kVorbisTag[] = "vorbis";
const size_t kPacketPrefixBytes = 7;  // type byte and "vorbis"
// Codeword lengths stop at 32 bits.
const uint32_t kMaxCodewordLength = 32;
// The setup header is the third packet of a Vorbis stream.
const int kSetupPacketIndex = 3;
const long kReadChunkBytes = 4096;

// Reads the bits of a packet as Vorbis packs them: least significant first.
class TBitReader {
public:
    TBitReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mBits(uint64_t(size) * 8) {}

    // bits: 0..32. false past the end (the value is then undefined).
    bool Read(int bits, uint32_t* value) {
        if (mPosition + uint64_t(bits) > mBits) return false;
        uint32_t out = 0;
        for (int i = 0; i < bits; ++i, ++mPosition) {
            const uint32_t bit = (mBytes[mPosition >> 3] >> (mPosition & 7)) & 1u;
            out |= bit << i;
        }
        *value = out;
        return true;
    }

    bool Skip(uint64_t bits) {
        if (bits > mBits - mPosition) return false;
        mPosition += bits;
        return true;
    }

    uint64_t Left() const { return mBits - mPosition; }

private:
    const uint8_t* mBytes;
    uint64_t mBits;
    uint64_t mPosition = 0;
};

// Bits needed to write v (0 for 0).
int BitsFor(uint32_t v) {
    int n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// r^dim, or cap + 1 once it passes cap.
uint64_t PowerUpTo(uint64_t r, uint32_t dim, uint64_t cap) {
    uint64_t product = 1;
    for (uint32_t i = 0; i < dim; ++i) {
        product *= r;
        if (product > cap) return cap + 1;
    }
    return product;
}

// The greatest r with r^dim <= entries (dim >= 1).
uint64_t LatticeValues(uint32_t entries, uint32_t dim) {
    uint64_t r = static_cast<uint64_t>(std::floor(std::pow(double(entries), 1.0 / dim)));
    while (r > 0 && PowerUpTo(r, dim, entries) > entries) --r;
    while (PowerUpTo(r + 1, dim, entries) <= entries) ++r;
    return r;
}

// One codebook; *used: its entries that have a codeword.
bool ReadCodebook(TBitReader& in, uint32_t* used) {
    uint32_t sync = 0, dim = 0, entries = 0, ordered = 0;
    if (!in.Read(24, &sync) || sync != kCodebookSync) return false;
    if (!in.Read(16, &dim) || !in.Read(24, &entries) || !in.Read(1, &ordered)) return false;
    // The decoder's own limit on the two fields.
    if (BitsFor(dim) + BitsFor(entries) > 24) return false;
    *used = 0;
    if (!ordered) {
        uint32_t sparse = 0;
        if (!in.Read(1, &sparse)) return false;
        // Every entry takes at least one bit (sparse) or five.
        if (in.Left() < uint64_t(entries) * (sparse ? 1 : 5)) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t present = 1, length = 0;
            if (sparse && !in.Read(1, &present)) return false;
            if (!present) continue;
            if (!in.Read(5, &length)) return false;
            ++*used;
        }
    } else {
        uint32_t length = 0;
        if (!in.Read(5, &length)) return false;
        ++length;
        for (uint32_t done = 0; done < entries; ++length) {
            uint32_t count = 0;
            if (length > kMaxCodewordLength) return false;
            if (!in.Read(BitsFor(entries - done), &count) || count > entries - done) return false;
            done += count;
        }
        *used = entries;
    }
    uint32_t lookup = 0;
    if (!in.Read(4, &lookup)) return false;
    if (lookup == 0) return true;
    if (lookup > 2 || dim == 0) return false;
    uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
    if (!in.Read(32, &minimum) || !in.Read(32, &delta) || !in.Read(4, &valueBits) ||
        !in.Read(1, &sequence)) {
        return false;
    }
    ++valueBits;
    const uint64_t values = lookup == 1 ? LatticeValues(entries, dim) : uint64_t(entries) * dim;
    return in.Skip(values * valueBits);
}

}  // namespace

bool LargestCodebookOfSetup(const uint8_t* packet, size_t bytes, uint32_t* largest) {
    if (packet == nullptr || bytes < kPacketPrefixBytes + 1 || packet[0] != kSetupPacketType ||
        std::memcmp(packet + 1, kVorbisTag, kPacketPrefixBytes - 1) != 0) {
        return false;
    }
    TBitReader in(packet + kPacketPrefixBytes, bytes - kPacketPrefixBytes);
    uint32_t count = 0;
    if (!in.Read(8, &count)) return false;
    ++count;
    uint32_t most = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t used = 0;
        if (!ReadCodebook(in, &used)) return false;
        if (used > most) most = used;
    }
    *largest = most;
    return true;
}

namespace {

// The setup header of the stream serial that starts at offset, read
// through the decoder's source; checked as it completes.
bool LinkFits(OggVorbis_File* decoder, ogg_int64_t offset, long serial) {
    const ov_callbacks& source = decoder->callbacks;
    if (source.seek_func(decoder->datasource, offset, SEEK_SET) != 0) return false;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_sync_init(&sync);
    ogg_stream_init(&stream, static_cast<int>(serial));
    int packets = 0;
    bool decided = false, fits = false;
    while (!decided) {
        char* buffer = ogg_sync_buffer(&sync, kReadChunkBytes);
        const size_t got = buffer == nullptr ? 0
                                             : source.read_func(buffer, 1, kReadChunkBytes,
                                                                decoder->datasource);
        if (got == 0) break;  // the end: no setup header found
        ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        while (!decided && ogg_sync_pageout(&sync, &page) == 1) {
            if (ogg_page_serialno(&page) != static_cast<int>(serial)) continue;
            if (ogg_stream_pagein(&stream, &page) != 0) continue;
            ogg_packet packet;
            int result;
            while (!decided && (result = ogg_stream_packetout(&stream, &packet)) != 0) {
                if (result < 0) {
                    decided = true;  // a gap in the headers: not what was opened
                    break;
                }
                if (++packets < kSetupPacketIndex) continue;
                uint32_t largest = 0;
                fits = LargestCodebookOfSetup(packet.packet, static_cast<size_t>(packet.bytes),
                                              &largest) &&
                       largest <= kMaxCodebookUsedEntries;
                decided = true;
            }
        }
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return fits;
}

}  // namespace

bool CodebooksFitDecoderStack(OggVorbis_File* decoder) {
    if (decoder == nullptr || decoder->datasource == nullptr) return false;
    const ov_callbacks& source = decoder->callbacks;
    if (source.read_func == nullptr || source.seek_func == nullptr || source.tell_func == nullptr)
        return false;
    const long position = source.tell_func(decoder->datasource);
    bool fits = true;
    if (decoder->seekable && decoder->offsets != nullptr && decoder->serialnos != nullptr) {
        for (int link = 0; fits && link < decoder->links; ++link) {
            fits = LinkFits(decoder, decoder->offsets[link], decoder->serialnos[link]);
        }
    } else {
        fits = LinkFits(decoder, 0, ov_serialnumber(decoder, -1));
    }
    source.seek_func(decoder->datasource, position, SEEK_SET);
    return fits;
}
