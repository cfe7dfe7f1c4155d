#include "framework/audio/TMemSpooler.h"

#include <cstring>

#include <vorbis/vorbisfile.h>

#include "framework/audio/TSoundData.h"

namespace {
// ov_read's word layout: little-endian, 16-bit, signed.
const int kLittleEndian = 0;
const int kWordBytes = 2;
const int kSigned = 1;
}  // namespace

TMemSpooler::TMemSpooler(const std::shared_ptr<TSoundData>& data) : mData(data), mPosition(0) {}

bool TMemSpooler::ReadOnce(TSoundData* data, int32_t bytes, uint8_t* destination, int32_t* count,
                           bool* ended) {
    *ended = false;
    if (data->GetPcm() != nullptr) {
        int32_t n = bytes;
        const int32_t left = data->GetDecodedBytes() - mPosition;
        if (n > left) {
            n = left > 0 ? left : 0;
            *ended = true;
        }
        if (n > 0) std::memcpy(destination, data->GetPcm() + mPosition, n);
        mPosition += n;
        *count = n;
        return true;
    }
    OggVorbis_File* decoder = data->GetDecoder();
    if (decoder == nullptr) return false;  // neither PCM nor decoder
    ov_pcm_seek(decoder, mPosition);
    int32_t done = 0;
    while (done < bytes) {
        int section = 0;
        const long got = ov_read(decoder, reinterpret_cast<char*>(destination + done), bytes - done,
                                 kLittleEndian, kWordBytes, kSigned, &section);
        // 0 is the end of the stream; a decoding error ends it there too, so
        // the position never moves backwards.
        if (got <= 0) {
            *ended = true;
            break;
        }
        done += static_cast<int32_t>(got);
    }
    *count = done;
    mPosition = static_cast<int32_t>(ov_pcm_tell(decoder));
    return true;
}

bool TMemSpooler::Read(int32_t bytes, uint8_t* destination, int32_t* count, bool loop) {
    std::shared_ptr<TSoundData> data = mData.lock();
    if (!data) return false;
    if (bytes <= 0) return true;
    std::memset(destination, 0, bytes);
    bool ended = false;
    // Neither PCM nor decoder: silence, the count untouched.
    if (!ReadOnce(data.get(), bytes, destination, count, &ended)) return true;
    if (ended && loop) {
        Rewind();
        const int32_t rest = bytes - *count;
        if (rest > 0) {
            int32_t more = 0;
            bool moreEnded = false;
            ReadOnce(data.get(), rest, destination + *count, &more, &moreEnded);
            *count += more;
            // A source that gives nothing even from its start would wrap
            // forever: it has ended.
            if (more == 0) return false;
            // Wrap again within this call for sources shorter than the region.
            while (moreEnded && *count < bytes) {
                Rewind();
                int32_t again = 0;
                ReadOnce(data.get(), bytes - *count, destination + *count, &again, &moreEnded);
                if (again == 0) return false;
                *count += again;
            }
        }
        return true;
    }
    return !ended;
}

void TMemSpooler::Seek(float seconds) {
    std::shared_ptr<TSoundData> data = mData.lock();
    if (!data || seconds < 0.0f) return;
    if (data->GetPcm() != nullptr) {
        const int32_t frameBytes = data->GetChannels() * 2;
        if (frameBytes <= 0) return;
        double frames = static_cast<double>(seconds) * data->GetSamplesPerSecond();
        double offset = frames * frameBytes;
        if (offset > data->GetDecodedBytes()) offset = data->GetDecodedBytes();
        mPosition = static_cast<int32_t>(offset) / frameBytes * frameBytes;
    } else if (data->GetDecoder() != nullptr) {
        ov_time_seek(data->GetDecoder(), seconds);
        mPosition = static_cast<int32_t>(ov_pcm_tell(data->GetDecoder()));
    }
}

float TMemSpooler::GetDuration() {
    std::shared_ptr<TSoundData> data = mData.lock();
    return data ? static_cast<float>(data->GetDuration()) : 0.0f;
}

void TMemSpooler::Dispose() { delete this; }

void TMemSpooler::Rewind() {
    mPosition = 0;
    std::shared_ptr<TSoundData> data = mData.lock();
    if (data && data->GetDecoder() != nullptr) ov_pcm_seek(data->GetDecoder(), 0);
}
