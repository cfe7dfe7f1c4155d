// The codebook check of Ogg Vorbis files: the setup reader against the
// encoder's files at every quality level, and files whose one codebook
// declares more entries than a decoding thread's stack holds, refused
// whole and streamed before the first read.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/TMemSpooler.h"
#include "framework/audio/TSound.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/VorbisCodebooks.h"
#include "framework/core/files/TMemoryFile.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/fuzz/crafted/CraftedOgg.h"

namespace {

// The third packet of the first stream of a file (its setup header).
std::string SetupPacketOf(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string();
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_sync_init(&sync);
    bool streamStarted = false;
    int packets = 0;
    std::string setup;
    while (setup.empty()) {
        char* buffer = ogg_sync_buffer(&sync, 4096);
        const size_t got = std::fread(buffer, 1, 4096, file);
        if (got == 0) break;
        ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        while (setup.empty() && ogg_sync_pageout(&sync, &page) == 1) {
            if (!streamStarted) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                streamStarted = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (setup.empty() && ogg_stream_packetout(&stream, &packet) == 1) {
                if (++packets == 3) setup.assign(reinterpret_cast<char*>(packet.packet), packet.bytes);
            }
        }
    }
    if (streamStarted) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    std::fclose(file);
    return setup;
}

uint32_t Largest(const std::string& setup, bool* ok) {
    uint32_t largest = 0;
    *ok = LargestCodebookOfSetup(reinterpret_cast<const uint8_t*>(setup.data()), setup.size(),
                                 &largest);
    return largest;
}

// The encoder's own files at every quality level and three rates: read
// whole, and far below the bound (the largest has a few hundred entries).
TEST(VorbisCodebooks, EveryQualityLevelOfTheEncoderFits) {
    SoundWorld world;
    const char* levels[] = {"m1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const char* rates[] = {"44100", "22050", "8000"};
    for (const char* rate : rates) {
        for (const char* level : levels) {
            const std::string file = std::string("q") + level + "_" + rate + ".ogg";
            SCOPED_TRACE(file);
            bool ok = false;
            const uint32_t largest = Largest(SetupPacketOf("audio/" + file), &ok);
            EXPECT_TRUE(ok);
            EXPECT_GT(largest, 0u);
            EXPECT_LE(largest, kMaxCodebookUsedEntries / 8);
            for (const bool inMemory : {true, false}) {
                std::shared_ptr<TSound> sound = TSound::Get(Fixture(file.c_str()).c_str(), inMemory, 0);
                ASSERT_TRUE(sound) << inMemory;
                EXPECT_GT(sound->GetData()->GetDuration(), 0.25);
            }
        }
    }
}

TEST(VorbisCodebooks, SetupReaderCountsUsedEntriesAndRefusesDamage) {
    for (const uint32_t entries : {2u, 16u, 1u << 12, 1u << 18, 1u << 21}) {
        bool ok = false;
        EXPECT_EQ(entries, Largest(crafted::SilentVorbisSetup(entries), &ok)) << entries;
        EXPECT_TRUE(ok) << entries;
    }
    const std::string setup = crafted::SilentVorbisSetup(1u << 18);
    struct Case {
        const char* what;
        std::string packet;
    } bad[] = {
        {"empty", ""},
        {"comment packet", "\x03vorbis" + setup.substr(7)},
        {"cut in the codebook", setup.substr(0, 12)},
        {"bad sync", setup.substr(0, 8) + "\x41" + setup.substr(9)},
    };
    for (const Case& c : bad) {
        bool ok = true;
        Largest(c.packet, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
}

// A made stream of silence whose one codebook has the given entries:
// small, it opens and plays whole and streamed; past the bound, both
// are refused at open, so neither the whole decode nor a spooler's first
// read builds the table.
TEST(VorbisCodebooks, HugeCodebooksAreRefusedWholeAndStreamed) {
    SoundWorld world;
    struct Case {
        uint32_t entries;
        bool refused;
    } cases[] = {{16, false}, {1u << 12, false}, {1u << 18, true}, {1u << 21, true}};
    for (const Case& c : cases) {
        const std::string bytes = crafted::SilentVorbis(c.entries);
        const std::string name = "crafted_" + std::to_string(c.entries) + ".ogg";
        RegisterMemoryFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int32_t>(bytes.size()));
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(name + (inMemory ? " whole" : " streamed"));
            LogCapture log;
            std::shared_ptr<TSound> sound = TSound::Get(name.c_str(), inMemory, 0);
            if (c.refused) {
                EXPECT_FALSE(sound);
                EXPECT_EQ((std::vector<std::string>{"OGG file could not be opened"}), log.Lines());
            } else {
                EXPECT_TRUE(log.Lines().empty());
            }
            if (!sound) continue;
            // Played as the streams play it: silence, as long as made.
            std::vector<uint8_t> pcm(4096, 0xAA);
            int32_t count = 0;
            TMemSpooler spooler(sound->GetData());
            EXPECT_TRUE(spooler.Read(static_cast<int32_t>(pcm.size()), pcm.data(), &count, false));
            EXPECT_EQ(4096, count);
            EXPECT_EQ(std::vector<uint8_t>(4096, 0), pcm);
            EXPECT_NEAR(0.5, sound->GetData()->GetDuration(), 0.02);
        }
        RegisterMemoryFile(name.c_str(), nullptr, 0);
    }
}

// A chained file: each link has a setup header of its own, and the decoder
// builds the later link's tables when the first read reaches it. A huge
// codebook in the second link is refused at open like one in the first.
TEST(VorbisCodebooks, EveryLinkOfAChainedFileIsChecked) {
    SoundWorld world;
    struct Case {
        uint32_t first, second;
        bool refused;
    } cases[] = {{16, 64, false}, {16, 1u << 21, true}, {1u << 21, 16, true}};
    for (const Case& c : cases) {
        const std::string bytes = crafted::SilentVorbis(c.first, 0.5, 101) + crafted::SilentVorbis(c.second, 0.5, 202);
        const std::string name = "chained_" + std::to_string(c.first) + "_" + std::to_string(c.second) + ".ogg";
        RegisterMemoryFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int32_t>(bytes.size()));
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(name + (inMemory ? " whole" : " streamed"));
            std::shared_ptr<TSound> sound = TSound::Get(name.c_str(), inMemory, 0);
            EXPECT_EQ(c.refused, !sound);
            if (!sound) continue;
            // It plays (the whole decode holds the link the decoder's first
            // read starts in, the last one; the spooler starts from the first).
            EXPECT_NEAR(1.0, sound->GetData()->GetDuration(), 0.04);
            TMemSpooler spooler(sound->GetData());
            std::vector<uint8_t> pcm(8000 * 2, 0xAA);
            int32_t count = 0;
            spooler.Read(static_cast<int32_t>(pcm.size()), pcm.data(), &count, false);
            EXPECT_GT(count, inMemory ? 3900 * 2 : 7900 * 2);
        }
        RegisterMemoryFile(name.c_str(), nullptr, 0);
    }
}

}  // namespace
