#include "framework/audio/TSoundData.h"

#include <cstring>

#include <vorbis/vorbisfile.h>

#include "framework/audio/OggSources.h"
#include "framework/audio/SoundServices.h"
#include "framework/audio/TSound.h"
#include "framework/audio/TSoundCallBack.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"
#include "framework/audio/VorbisCodebooks.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/TFile.h"

namespace {
// Whole-decode buffer: 2 bytes per sample and 0.1 s of margin.
const double kWholeDecodeMarginSeconds = 0.1;
const double kBytesPerSample = 2.0;
// Whole decodes larger than this come from a damaged header (a sound of at
// most two seconds needs a few hundred kilobytes): the file is refused.
const double kWholeDecodeMaxBytes = 64.0 * 1024 * 1024;
// Spare zero bytes behind the decoded PCM.
const int32_t kPcmSpareBytes = 4;
}  // namespace

TSoundData::TSoundData()
    : mGroup(0),
      mPcm(nullptr),
      mSamplesPerSecond(0),
      mChannels(0),
      mDuration(0.0),
      mPcmCapacity(0),
      mDecodedBytes(0),
      mDecoder(nullptr),
      mOwner(nullptr) {}

TSoundData::~TSoundData() {
    delete[] mPcm;
    CloseDecoder();
    mInstances.clear();
}

void TSoundData::CloseDecoder() {
    if (mDecoder == nullptr) return;
    ov_clear(mDecoder);
    delete mDecoder;
    mDecoder = nullptr;
}

bool TSoundData::Open(TFile* file, bool streamFromFile) {
    if (file == nullptr) return false;
    mDecoder = new OggVorbis_File;
    std::memset(mDecoder, 0, sizeof(*mDecoder));
    int result;
    if (streamFromFile) {
        result = ov_open_callbacks(file, mDecoder, nullptr, 0, FileSourceCallbacks());
        // A failed open leaves the file to the caller: close it here.
        if (result != 0) FileClose(file);
    } else {
        TSoundMemorySource* source = ReadMemorySource(file);
        if (source == nullptr) {
            result = -1;
        } else {
            result = ov_open_callbacks(source, mDecoder, nullptr, 0, MemorySourceCallbacks());
            if (result != 0) FreeMemorySource(source);
        }
    }
    // Codebooks whose decoding tables would not fit the reading thread's
    // stack are refused before the first read builds them.
    if (result == 0 && !CodebooksFitDecoderStack(mDecoder)) {
        CloseDecoder();
        result = -1;
    }
    if (result == 0) {
        vorbis_info* info = ov_info(mDecoder, -1);
        mDuration = ov_time_total(mDecoder, -1);
        if (info == nullptr || info->channels <= 0 || info->rate <= 0 || mDuration < 0.0) {
            // Opened but unusable: a damaged header or an unseekable stream.
            CloseDecoder();
            result = -1;
        } else {
            mSamplesPerSecond = static_cast<int32_t>(info->rate);
            mChannels = info->channels;
        }
    } else {
        delete mDecoder;
        mDecoder = nullptr;
    }
    if (result != 0) {
        mDuration = 0.0;
        TraceLog("OGG file could not be opened");
        return false;
    }
    if (!streamFromFile && mDuration <= kWholeDecodeSeconds) {
        const double capacity = kBytesPerSample * (mDuration + kWholeDecodeMarginSeconds) *
                                mChannels * static_cast<double>(mSamplesPerSecond);
        if (capacity > kWholeDecodeMaxBytes) {
            CloseDecoder();
            mDuration = 0.0;
            TraceLog("OGG file could not be opened");
            return false;
        }
        mPcmCapacity = static_cast<int32_t>(capacity);
        DecodeWhole();
    }
    return true;
}

void TSoundData::DecodeWhole() {
    mPcm = new uint8_t[mPcmCapacity + kPcmSpareBytes];
    std::memset(mPcm, 0, mPcmCapacity + kPcmSpareBytes);
    mDecodedBytes = 0;
    while (mDecodedBytes < mPcmCapacity) {
        int section = 0;
        const long got = ov_read(mDecoder, reinterpret_cast<char*>(mPcm + mDecodedBytes),
                                 mPcmCapacity - mDecodedBytes, 0, 2, 1, &section);
        // 0 is the end; an error ends the decode where it stands.
        if (got <= 0) break;
        mDecodedBytes += static_cast<int32_t>(got);
    }
    CloseDecoder();
}

void TSoundData::OnStreamEvent(TSoundStream* stream) {
    stream->SetFinishedData(std::shared_ptr<TStreamNotify>());
    // A callback may release the sound that owns this data: keep it alive
    // until the end of the call.
    std::shared_ptr<TAsset> keepOwner;
    if (mOwner != nullptr) keepOwner = mOwner->weak_from_this().lock();
    TSoundManager* manager = CurrentSoundManager();
    const bool mayCall = manager != nullptr && !manager->IsShuttingDown();
    std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
    if (!instance) return;
    std::shared_ptr<TSound> next = instance->GetQueuedSound();
    instance->SetQueuedSound(std::shared_ptr<TSound>());
    // The instance keeps its callback (its final end after a switch reports
    // too), so it stays in the callback's set: a callback destroyed before
    // that later event finds it there and detaches it.
    if (TSoundCallBack* callback = instance->GetCallback()) {
        if (mayCall) callback->OnSoundEvent(instance, next);
    }
    if (!next) mInstances.erase(instance);
}
