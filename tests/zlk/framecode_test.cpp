// The frame code survives real encoding at the samples' settings and scaling to the
// window sizes the player uses; anything else reads as -1.
#include "framecode.h"
#include "media.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// Numbered codes are drawn over noise, sent through a libavcodec encoder and decoder, and expected
// back from each decoded picture at several scaled sizes; the later tests call the reader directly
// on hand-built pixel buffers. In the codec test the check lambda counts the pictures that come
// out, so order and completeness are tested along with readability. Encoder and decoder both hold
// frames back, so each gets a final null send before the count is compared. The comma expression
// below lowers libav logging during static initialisation and yields 0.
[[maybe_unused]] const int kQuiet = (av_log_set_level(AV_LOG_ERROR), 0);

struct Case {
    const char* encoder;
    AVCodecID decoder;
    int width, height, gop, bframes;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its encoder's
// name instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.encoder;
}

class FrameCodeThroughCodec : public ::testing::TestWithParam<Case> {};

TEST_P(FrameCodeThroughCodec, EveryFrameReadsBackAtEverySize) {
    const Case c = GetParam();
    const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
    ASSERT_TRUE(codec);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = c.width;
    enc->height = c.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = {1, 25};
    enc->framerate = {25, 1};
    enc->gop_size = c.gop;
    enc->max_b_frames = c.bframes;
    enc->bit_rate = 2000000; // below the samples' rate: the code must survive harder squeezing
    if (std::string(c.encoder) == "libx264")
        av_opt_set(enc->priv_data, "preset", "veryfast", 0);
    ASSERT_GE(avcodec_open2(enc, codec, nullptr), 0);

    testmedia::Decoder dec(c.decoder);
    ASSERT_TRUE(dec.ok());
    // Full size, the split-window sizes, a thumbnail and an upscale; a BMP-style capture.
    const std::vector<std::pair<int, int>> sizes = {
        {c.width, c.height}, {388, 324}, {520, 390}, {176, 144}, {1280, 1024}};
    std::vector<int64_t> seen;
    // The decoder returns pictures in display order, so seen.size() is the number of the picture
    // at hand even when B-frames reorder the packets. Picture 3 must read 2991.
    auto check = [&](AVFrame* f) {
        const int64_t want = int64_t(seen.size()) * 997; // spread over the 20 bits
        for (auto [w, h] : sizes)
            EXPECT_EQ(testmedia::readScaled(f, w, h), want) << w << "x" << h;
        seen.push_back(want);
    };

    // Noise behind the code is the worst case for the encoder around the cells.
    std::mt19937 rng(3);
    AVPacket* pkt = av_packet_alloc();
    const int frames = 30;
    // One pass more than there are pictures: at i == 30 f stays null, and sending it starts the
    // encoder's drain.
    for (int i = 0; i <= frames; ++i) {
        AVFrame* f = nullptr;
        if (i < frames) {
            f = av_frame_alloc();
            f->format = AV_PIX_FMT_YUV420P;
            f->width = c.width;
            f->height = c.height;
            av_frame_get_buffer(f, 0);
            // In 4:2:0 the two chroma planes are half as wide and half as high. Rows step by
            // linesize, which may exceed the width.
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < (p ? c.height / 2 : c.height); ++y)
                    for (int x = 0; x < (p ? c.width / 2 : c.width); ++x)
                        f->data[p][y * f->linesize[p] + x] = uint8_t(rng());
            framecode::draw({f->data[0], f->data[1], f->data[2], f->linesize[0], f->linesize[1],
                             f->linesize[2], c.width, c.height},
                            uint32_t(i * 997), 25, 1);
            // Counted in units of time_base, 1/25 s, so one per picture.
            f->pts = i;
        }
        avcodec_send_frame(enc, f);
        // The encoder holds its own reference to what it still needs. On the draining pass f is
        // null, which av_frame_free accepts.
        av_frame_free(&f);
        // Ends when the encoder wants more input or, after the drain, has nothing left.
        while (avcodec_receive_packet(enc, pkt) >= 0) {
            dec.decode(pkt->data, size_t(pkt->size), pkt->pts, check);
            av_packet_unref(pkt);
        }
    }
    dec.decode(nullptr, 0, 0, check);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    EXPECT_EQ(seen.size(), size_t(frames));
}

INSTANTIATE_TEST_SUITE_P(Samples, FrameCodeThroughCodec,
                         ::testing::Values(Case{"mpeg2video", AV_CODEC_ID_MPEG2VIDEO, 720, 576, 12,
                                                2},
                                           Case{"libx264", AV_CODEC_ID_H264, 704, 576, 50, 0}),
                         [](const auto& info) {
                             // GoogleTest makes this part of the test's name and takes only
                             // letters, digits and underscores.
                             return std::string(info.param.decoder == AV_CODEC_ID_H264 ? "H264"
                                                                                       : "Mpeg2");
                         });

TEST(FrameCode, BottomUpBgrAndTheLargestNumberRead) {
    const int w = 704, h = 576;
    std::vector<uint8_t> y(size_t(w * h), 90), u(size_t(w * h / 4), 128), v(u);
    framecode::draw({y.data(), u.data(), v.data(), w, w / 2, w / 2, w, h}, framecode::kMaxFrame, 25,
                    1);
    // Grey pictures convert to BGR by copying luma; store the rows bottom-up like a BMP.
    const int stride = (w * 3 + 3) & ~3;
    // A row is 704 * 3 = 2112 bytes, already a multiple of four, so the rounding adds no padding
    // at this width.
    std::vector<uint8_t> bmp(size_t(stride * h));
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                bmp[size_t((h - 1 - r) * stride + x * 3 + k)] = y[size_t(r * w + x)];
    EXPECT_EQ(framecode::read({bmp.data(), w, h, stride, framecode::PixelFormat::Bgr24, true}),
              int64_t(framecode::kMaxFrame));
    // Read top-down, the same rows are upside down: no code there.
    EXPECT_EQ(framecode::read({bmp.data(), w, h, stride, framecode::PixelFormat::Bgr24, false}),
              -1);
}

TEST(FrameCode, PicturesWithoutACodeReadAsMinusOne) {
    std::mt19937 rng(5);
    const int w = 388, h = 324;
    std::vector<uint8_t> px(size_t(w * h * 4), 0);
    EXPECT_EQ(framecode::read({px.data(), w, h, w * 4, framecode::PixelFormat::Bgra32}), -1);
    for (auto& b : px)
        b = uint8_t(rng());
    EXPECT_EQ(framecode::read({px.data(), w, h, w * 4, framecode::PixelFormat::Bgra32}), -1);
    // Twelve rows of 80 bytes use only the first 960 bytes of the noise; a picture this small must
    // be turned down like the others.
    EXPECT_EQ(framecode::read({px.data(), 20, 12, 80, framecode::PixelFormat::Bgra32}), -1);
    EXPECT_EQ(framecode::read({nullptr, w, h, w * 4, framecode::PixelFormat::Bgra32}), -1);
}

} // namespace
