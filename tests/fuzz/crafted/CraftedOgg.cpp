#include "tests/fuzz/crafted/CraftedOgg.h"

namespace crafted {

namespace {

// Writes bits as Vorbis packs them: least significant first.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++mBit) {
            if ((mBit & 7) == 0) mBytes.push_back('\0');
            if ((value >> i) & 1u) mBytes.back() = char(mBytes.back() | (1 << (mBit & 7)));
        }
    }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
    uint64_t mBit = 0;
};

int BitsFor(uint32_t v) {
    int n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

void PutLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, most significant
// bit first, starting from 0, over the page with its checksum field zero.
uint32_t OggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= uint32_t(byte) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

const uint8_t kContinued = 0x01, kFirst = 0x02, kLast = 0x04;
const size_t kMaxSegments = 255;

class Pager {
public:
    explicit Pager(uint32_t serial) : mSerial(serial) {}

    // Adds a packet; granule: the position once it ends.
    void Add(const std::string& packet, int64_t granule) {
        size_t left = packet.size();
        size_t at = 0;
        for (;;) {
            if (mLacing.size() == kMaxSegments) Flush(true);
            const size_t piece = left < 255 ? left : 255;
            mLacing.push_back(char(piece));
            mBody += packet.substr(at, piece);
            at += piece;
            left -= piece;
            if (piece < 255) break;
        }
        mGranule = granule;
        mPacketEnded = true;
    }

    // Ends the current page (if it holds anything).
    void Flush(bool packetGoesOn = false) {
        if (mLacing.empty()) return;
        Emit(packetGoesOn);
    }

    std::string Finish() {
        mLastPage = true;
        Emit(false);
        return mOut;
    }

private:
    void Emit(bool packetGoesOn) {
        std::string page = "OggS";
        page.push_back('\0');
        uint8_t flags = 0;
        if (mContinues) flags |= kContinued;
        if (mPages == 0) flags |= kFirst;
        if (mLastPage) flags |= kLast;
        page.push_back(char(flags));
        PutLe(page, uint64_t(mPacketEnded ? mGranule : -1), 8);
        PutLe(page, mSerial, 4);
        PutLe(page, mPages, 4);
        PutLe(page, 0, 4);
        page.push_back(char(mLacing.size()));
        page += mLacing + mBody;
        const uint32_t crc = OggCrc(page);
        for (int i = 0; i < 4; ++i) page[22 + i] = char((crc >> (8 * i)) & 0xFF);
        mOut += page;
        ++mPages;
        mContinues = packetGoesOn;
        mPacketEnded = false;
        mLacing.clear();
        mBody.clear();
    }

    uint32_t mSerial;
    uint32_t mPages = 0;
    std::string mLacing, mBody, mOut;
    int64_t mGranule = 0;
    bool mPacketEnded = false;
    bool mContinues = false;
    bool mLastPage = false;
};

const uint32_t kRate = 8000;
const int kBlockExponent = 8;                    // 256-sample blocks, short and long
const int64_t kSamplesPerPacket = (1 << kBlockExponent) / 2;

std::string IdentificationPacket() {
    std::string p = "\x01vorbis";
    PutLe(p, 0, 4);         // version
    p.push_back('\x01');    // channels
    PutLe(p, kRate, 4);
    PutLe(p, 0, 4);         // bit rates: maximum, nominal, minimum
    PutLe(p, 0, 4);
    PutLe(p, 0, 4);
    p.push_back(char(kBlockExponent | (kBlockExponent << 4)));
    p.push_back('\x01');    // framing
    return p;
}

std::string CommentPacket() {
    const std::string vendor = "crafted";
    std::string p = "\x03vorbis";
    PutLe(p, vendor.size(), 4);
    p += vendor;
    PutLe(p, 0, 4);         // no comments
    p.push_back('\x01');    // framing
    return p;
}

}  // namespace

std::string OggStream(const std::vector<std::string>& headerPackets,
                      const std::vector<std::string>& audioPackets, uint32_t serial,
                      int64_t granuleStep) {
    Pager pager(serial);
    for (const std::string& header : headerPackets) {
        pager.Flush();
        pager.Add(header, 0);
    }
    pager.Flush();
    for (size_t i = 0; i < audioPackets.size(); ++i) pager.Add(audioPackets[i], int64_t(i) * granuleStep);
    return pager.Finish();
}

std::string SilentVorbisSetup(uint32_t entries) {
    BitWriter w;
    w.Put(0, 8);                        // one codebook
    w.Put(0x564342, 24);
    w.Put(1, 16);                       // dimensions
    w.Put(entries, 24);
    w.Put(1, 1);                        // lengths given in order
    w.Put(uint32_t(BitsFor(entries) - 2), 5);  // every codeword log2(entries) bits long
    w.Put(entries, BitsFor(entries));   // ... all entries of that length
    w.Put(0, 4);                        // no value lookup
    w.Put(0, 6);                        // one time-domain placeholder
    w.Put(0, 16);
    w.Put(0, 6);                        // one floor: type 1, no partitions
    w.Put(1, 16);
    w.Put(0, 5);
    w.Put(1, 2);                        // multiplier 2
    w.Put(8, 4);                        // range bits
    w.Put(0, 6);                        // one residue: type 0, empty range
    w.Put(0, 16);
    w.Put(0, 24);
    w.Put(0, 24);
    w.Put(31, 24);                      // partitions of 32
    w.Put(0, 6);                        // one classification
    w.Put(0, 8);                        // classified with the codebook
    w.Put(0, 3);                        // no cascade
    w.Put(0, 1);
    w.Put(0, 6);                        // one mapping: type 0, one submap
    w.Put(0, 16);
    w.Put(0, 1);
    w.Put(0, 1);                        // no coupling
    w.Put(0, 2);
    w.Put(0, 8);
    w.Put(0, 8);                        // floor 0
    w.Put(0, 8);                        // residue 0
    w.Put(0, 6);                        // one mode: short blocks, mapping 0
    w.Put(0, 1);
    w.Put(0, 16);
    w.Put(0, 16);
    w.Put(0, 8);
    w.Put(1, 1);                        // framing
    return "\x05vorbis" + w.Bytes();
}

std::string SilentVorbis(uint32_t entries, double seconds, uint32_t serial) {
    // An audio packet of one zero byte: mode 0, the floor unused, so silence.
    const size_t packets = size_t(seconds * kRate / double(kSamplesPerPacket)) + 1;
    std::vector<std::string> audio(packets, std::string(1, '\0'));
    return OggStream({IdentificationPacket(), CommentPacket(), SilentVorbisSetup(entries)}, audio,
                     serial, kSamplesPerPacket);
}

std::string ChainedWithCutLastLink() {
    return SilentVorbis(4, 0.5, 0x5EED) + SilentVorbis(4, 0.5, 0x5EEE) +
           OggStream({IdentificationPacket()}, {}, 0x5EEF, 0);
}

}  // namespace crafted
