// How many threads the video decoder gets, chosen per recording when it is opened
// (libavcodec fixes a decoder's thread count then). Decoding on several threads costs more
// CPU in all than on one, so one thread decodes wherever it keeps up with normal speed;
// a second, threaded decoder takes over for seeks and fast playback where it would not.
// Called by Engine.cpp at open; the choice is documented in docs/engine.md.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vimbra::engine {

struct DecoderThreads {
    int count = 1;     // threads of the decoder opened with the file
    int type = 0;      // FF_THREAD_* of both decoders
    int fastCount = 0; // >0: a second decoder with this many threads for seeks and speed
};

// The largest load one thread is given at normal speed: 1080p at 30 pictures a second.
inline constexpr int64_t kOneThreadPixels = int64_t(1920) * 1088;
inline constexpr int64_t kOneThreadPeriodUs = 33'000;
inline constexpr int64_t kSdPixels = int64_t(720) * 576;

// requested > 0 is a count the caller insists on (one decoder, no second one).
inline DecoderThreads chooseDecoderThreads(AVCodecID codec, int width, int height,
                                           int64_t framePeriodUs, int requested, int cores) {
    const int64_t pixels = int64_t(width) * height;
    const bool mpegVideo = codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG1VIDEO;
    DecoderThreads t;
    // SD MPEG video: slice threads, which add no picture of delay to a seek or a step.
    // Other codecs (H.264 from cameras is one slice a picture) need frame threads.
    t.type = mpegVideo && pixels <= kSdPixels ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int many = std::clamp(cores, 2, 8);
    if (requested > 0) {
        t.count = requested;
        return t;
    }
    const int64_t period = framePeriodUs > 0 ? framePeriodUs : 40'000;
    if (pixels > kOneThreadPixels || period < kOneThreadPeriodUs) {
        t.count = many; // 4K, or high rates: one thread cannot keep up at normal speed
        // Where the machine has more cores than that, seeks and fast playback use them.
        t.fastCount = cores > many ? cores : 0;
        return t;
    }
    t.count = 1;
    // One thread decodes SD pictures many times faster than real time, x16 and a seek's
    // GOP included; above SD it does not keep up at x4 and beyond, nor with a seek's GOP.
    // There seeks and speed decode on every core: the threaded decoder is kept open once
    // made, so its threads cost nothing while it waits.
    t.fastCount = pixels > kSdPixels && cores > 1 ? cores : 0;
    return t;
}

// Whether a key packet lets a fresh decoder take over with nothing before it. In H.264 only an
// IDR picture does: the P pictures after a plain I picture may still refer to pictures before
// it. The packet is Annex B, or length-prefixed when the extradata is an avcC record.
inline bool startsAfresh(AVCodecID codec, const uint8_t* data, size_t size,
                         const uint8_t* extradata, size_t extradataSize) {
    if (codec != AV_CODEC_ID_H264)
        return true;
    constexpr int kIdr = 5;
    if (extradata && extradataSize >= 5 && extradata[0] == 1) {
        const size_t lengthSize = (extradata[4] & 3) + 1;
        for (size_t at = 0; at + lengthSize < size;) {
            size_t n = 0;
            for (size_t i = 0; i < lengthSize; ++i)
                n = (n << 8) | data[at + i];
            at += lengthSize;
            if (n == 0 || n > size - at)
                return false;
            if ((data[at] & 0x1f) == kIdr)
                return true;
            at += n;
        }
        return false;
    }
    for (size_t i = 0; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1f) == kIdr)
            return true;
    return false;
}

} // namespace vimbra::engine
