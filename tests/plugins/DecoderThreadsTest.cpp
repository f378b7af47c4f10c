// The decoder threads chosen per recording at open.
#include "DecoderThreads.h"

#include <gtest/gtest.h>

using vimbra::engine::chooseDecoderThreads;
using vimbra::engine::startsAfresh;

#include <vector>

namespace {

// Each row gives a recording, a requested count and a number of cores, with the threads expected
// for them. A requested count of 0 leaves the choice to the function.
TEST(DecoderThreadsTest, OneThreadWhereItKeepsUpAThreadedDecoderForSeeksAndSpeedAboveSd) {
    constexpr int kSlice = FF_THREAD_SLICE, kBoth = FF_THREAD_FRAME | FF_THREAD_SLICE;
    struct Case {
        const char* what;
        AVCodecID codec;
        int width, height;
        int64_t periodUs;
        int requested, cores;
        // count and type describe the decoder for normal play. fast is the thread count of the one
        // for seeks and speed, 0 where none is wanted: at SD size, on one core, when a count was
        // asked for, or when count already equals the cores.
        int count, type, fast;
    };
    // Periods are in microseconds, so 33'367 is about 29.97 pictures a second and 20'000 is 50.
    // The 4K row on one core still expects 2 threads, so count is not capped by the cores.
    const Case cases[] = {
        {"SD MPEG-2", AV_CODEC_ID_MPEG2VIDEO, 720, 576, 40'000, 0, 16, 1, kSlice, 0},
        {"SD H.264", AV_CODEC_ID_H264, 704, 576, 40'000, 0, 16, 1, kBoth, 0},
        {"720p H.264: seeks on every core", AV_CODEC_ID_H264, 1280, 720, 40'000, 0, 16, 1, kBoth,
         16},
        {"1080p H.264 at 30", AV_CODEC_ID_H264, 1920, 1080, 33'367, 0, 4, 1, kBoth, 4},
        {"1080p MPEG-2 frame threads", AV_CODEC_ID_MPEG2VIDEO, 1920, 1080, 40'000, 0, 2, 1, kBoth,
         2},
        {"1080p on one core", AV_CODEC_ID_H264, 1920, 1080, 40'000, 0, 1, 1, kBoth, 0},
        {"unknown rate taken as 25", AV_CODEC_ID_H264, 1920, 1080, 0, 0, 6, 1, kBoth, 6},
        {"1080p at 50", AV_CODEC_ID_H264, 1920, 1080, 20'000, 0, 16, 8, kBoth, 16},
        {"4K", AV_CODEC_ID_HEVC, 3840, 2160, 40'000, 0, 1, 2, kBoth, 0},
        {"4K with no more cores than its threads", AV_CODEC_ID_H264, 3840, 2160, 40'000, 0, 8, 8,
         kBoth, 0},
        {"a count asked for", AV_CODEC_ID_H264, 704, 576, 40'000, 4, 16, 4, kBoth, 0},
        {"a count asked for above SD", AV_CODEC_ID_H264, 1920, 1080, 40'000, 1, 16, 1, kBoth, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = chooseDecoderThreads(c.codec, c.width, c.height, c.periodUs, c.requested, c.cores);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.fastCount, c.fast);
    }
}

// A fresh decoder takes over mid-play only where nothing later refers to what came before:
// in H.264 an IDR picture, not a plain I picture, in either packet layout.
TEST(DecoderThreadsTest, OnlyAnIdrPictureLetsAFreshDecoderTakeOver) {
    using Bytes = std::vector<uint8_t>;
    // The low two bits of the fifth byte hold the length size less one: 0xff gives 3 + 1 = 4.
    const Bytes avcc{1, 0x64, 0, 0x28, 0xff}; // 4-byte NAL lengths
    // A parameter set, then the picture's first slice (type 5 IDR, type 1 a plain slice).
    const Bytes annexBIdr{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88};
    const Bytes annexBPlain{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x41, 0x9a};
    // The same units as in the Annex B packets, each behind a 4-byte length of 2 instead of a
    // start code.
    const Bytes lengthIdr{0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 2, 0x65, 0x88};
    const Bytes lengthPlain{0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 2, 0x41, 0x9a};
    // The second unit claims 9 bytes with one left. That byte alone looks like an IDR slice, yet
    // the answer must be false.
    const Bytes lengthCut{0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 9, 0x65}; // a length past the end
    struct Case {
        const char* what;
        AVCodecID codec;
        // Refers to the packets above, which outlive the table. A null extradata stands for Annex
        // B.
        const Bytes& packet;
        const Bytes* extradata;
        bool fresh;
    } cases[] = {
        {"Annex B IDR", AV_CODEC_ID_H264, annexBIdr, nullptr, true},
        {"Annex B plain I", AV_CODEC_ID_H264, annexBPlain, nullptr, false},
        {"length-prefixed IDR", AV_CODEC_ID_H264, lengthIdr, &avcc, true},
        {"length-prefixed plain I", AV_CODEC_ID_H264, lengthPlain, &avcc, false},
        {"length past the packet", AV_CODEC_ID_H264, lengthCut, &avcc, false},
        {"MPEG-2 key frame", AV_CODEC_ID_MPEG2VIDEO, annexBPlain, nullptr, true},
    };
    // The MPEG-2 row reuses the packet that is refused as H.264, so its true can only come from
    // the codec.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(startsAfresh(c.codec, c.packet.data(), c.packet.size(),
                               c.extradata ? c.extradata->data() : nullptr,
                               c.extradata ? c.extradata->size() : 0),
                  c.fresh);
    }
}

} // namespace
