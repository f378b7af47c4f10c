// The decoder threads chosen per recording at open.
#include "DecoderThreads.h"

#include <gtest/gtest.h>

using vimbra::engine::chooseDecoderThreads;

namespace {

TEST(DecoderThreadsTest, OneThreadWhereItKeepsUpAThreadedDecoderForSeeksAndSpeedAboveSd) {
    constexpr int kSlice = FF_THREAD_SLICE, kBoth = FF_THREAD_FRAME | FF_THREAD_SLICE;
    struct Case {
        const char* what;
        AVCodecID codec;
        int width, height;
        int64_t periodUs;
        int requested, cores;
        int count, type, fast;
    };
    const Case cases[] = {
        {"SD MPEG-2", AV_CODEC_ID_MPEG2VIDEO, 720, 576, 40'000, 0, 16, 1, kSlice, 0},
        {"SD H.264", AV_CODEC_ID_H264, 704, 576, 40'000, 0, 16, 1, kBoth, 0},
        {"720p H.264", AV_CODEC_ID_H264, 1280, 720, 40'000, 0, 16, 1, kBoth, 4},
        {"1080p H.264 at 30", AV_CODEC_ID_H264, 1920, 1080, 33'367, 0, 4, 1, kBoth, 4},
        {"1080p MPEG-2 frame threads", AV_CODEC_ID_MPEG2VIDEO, 1920, 1080, 40'000, 0, 2, 1, kBoth,
         2},
        {"unknown rate taken as 25", AV_CODEC_ID_H264, 1920, 1080, 0, 0, 6, 1, kBoth, 4},
        {"1080p at 50", AV_CODEC_ID_H264, 1920, 1080, 20'000, 0, 16, 8, kBoth, 0},
        {"4K", AV_CODEC_ID_HEVC, 3840, 2160, 40'000, 0, 1, 2, kBoth, 0},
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

} // namespace
