// Tarnwell's container as recorders leave it: recordings of one key frame, files cut out of
// a ring buffer at any byte, and files named .mpg that are no recording. Through the entry
// points, judged by the frame number in the pixels drawn.
#include "AvSource.h"
#include "Av.h"
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace plugintest;
using vimbra::engine::PluginHost;

namespace {

class TarnwellHost : public HostDriver {
public:
    TarnwellHost() : HostDriver(&vimbra::tarnwell::openAvSource) {}
};

// ---- recordings of one key frame ---------------------------------------------------------

struct OneGop {
    const char* name;
    std::string path;
    int frames;
};

void PrintTo(const OneGop& c, std::ostream* os) {
    *os << c.name;
}

class OneKeyFrameTest : public ::testing::TestWithParam<OneGop> {};

// A program stream is positioned by decoding times, and a key frame followed by B pictures
// is decoded before its own time: a search for a time between the two landed just after
// the only key frame and nothing was shown. Stop did on H.264 with B pictures every time,
// other targets when a retry from earlier came to lie there.
TEST_P(OneKeyFrameTest, EverySeekAndStopShowsItsPicture) {
    TarnwellHost t;
    ASSERT_EQ(t.open(GetParam().path), DECODER_OK);
    const int64_t last = GetParam().frames - 1;
    const int64_t lengthMs = GetParam().frames * 40;
    constexpr int64_t kStop = -1;
    // Far in first (after that, seeks start a picture early); the first pictures; targets
    // that a retry from 1, 2, 4 s earlier puts at the start; the end; then anywhere.
    std::vector<int64_t> targets = {
        lengthMs * 2 / 3, kStop, 0, 20, 39, 40, 80, 1000, 1040, 3040, 7040, lengthMs - 1, kStop};
    uint32_t seed = 2024;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        targets.push_back(i % 5 == 4 ? kStop : int64_t(seed >> 8) % lengthMs);
    }
    for (int64_t target : targets) {
        SCOPED_TRACE(target == kStop ? std::string("stop") : "seek " + std::to_string(target));
        if (target == kStop) {
            ASSERT_EQ(t.stop(), DECODER_OK);
        } else {
            ASSERT_EQ(t.seekMs(int32_t(target)), DECODER_OK);
        }
        const int64_t want = target == kStop ? 0 : std::min(target / 40, last);
        EXPECT_EQ(t.screen->frame(), want);
        EXPECT_EQ(t.timeMs(), want * 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, OneKeyFrameTest,
                         ::testing::Values(OneGop{"mpeg2", VIMBRA_TEST_ONE_GOP_MPEG2, 300},
                                           OneGop{"h264", VIMBRA_TEST_ONE_GOP_H264, 300},
                                           OneGop{"h264_short", VIMBRA_TEST_ONE_GOP_H264_SHORT,
                                                  24}),
                         [](const auto& info) { return std::string(info.param.name); });

// A motion-triggered clip is one GOP as long as the file: further in than any retry from
// earlier reaches, only reading from the top finds the picture, and decoding up to it takes
// as long as it takes. Far targets first (nothing is known yet), a target again, and Stop.
TEST(OneKeyFrameLongTest, FarSeeksAndStopLandOnTheirPictures) {
    TarnwellHost t;
    ASSERT_EQ(t.open(VIMBRA_TEST_ONE_GOP_H264_LONG), DECODER_OK);
    constexpr int64_t kStop = -1;
    for (int64_t target : {int64_t(75'900), int64_t(64'000), int64_t(24'000), kStop,
                           int64_t(24'000), int64_t(89'999)}) {
        SCOPED_TRACE(target == kStop ? std::string("stop") : "seek " + std::to_string(target));
        if (target == kStop) {
            ASSERT_EQ(t.stop(), DECODER_OK);
        } else {
            ASSERT_EQ(t.seekMs(int32_t(target)), DECODER_OK);
        }
        const int64_t want = target == kStop ? 0 : target / 40;
        EXPECT_EQ(t.screen->frame(), want);
        EXPECT_EQ(t.timeMs(), want * 40);
    }
}

// ---- what is opened, and what is refused -------------------------------------------------

// One frame or a second of sound encoded by libavcodec, as the files a codec writes alone.
std::vector<uint8_t> encodeAlone(AVCodecID id) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return {};
    vimbra::engine::CodecPtr c(avcodec_alloc_context3(codec));
    vimbra::engine::FramePtr f(av_frame_alloc());
    const bool audio = codec->type == AVMEDIA_TYPE_AUDIO;
    if (audio) {
        c->sample_rate = f->sample_rate = 48000;
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 192000;
    } else {
        c->width = f->width = 320;
        c->height = f->height = 240;
        c->pix_fmt = id == AV_CODEC_ID_PNG ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUVJ420P;
    }
    c->time_base = AVRational{1, audio ? 48000 : 25};
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return {};
    f->format = audio ? int(c->sample_fmt) : int(c->pix_fmt);
    if (audio) {
        f->nb_samples = c->frame_size;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    }
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    std::vector<uint8_t> out;
    vimbra::engine::PacketPtr pkt(av_packet_alloc());
    for (int i = 0; i < (audio ? 48000 / c->frame_size : 1); ++i) {
        av_frame_make_writable(f.get());
        for (int p = 0; p < AV_NUM_DATA_POINTERS && f->buf[p]; ++p)
            std::fill_n(f->buf[p]->data, f->buf[p]->size, uint8_t(i * 7 + p * 50));
        f->pts = audio ? int64_t(i) * c->frame_size : i;
        avcodec_send_frame(c.get(), f.get());
        while (avcodec_receive_packet(c.get(), pkt.get()) == 0) {
            out.insert(out.end(), pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt.get());
        }
    }
    avcodec_send_frame(c.get(), nullptr);
    while (avcodec_receive_packet(c.get(), pkt.get()) == 0) {
        out.insert(out.end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt.get());
    }
    return out;
}

// The part of a recording from a byte offset on, as a ring buffer's export leaves it.
std::vector<uint8_t> from(const std::string& path, size_t offset) {
    std::vector<uint8_t> whole = readFile(path);
    if (offset >= whole.size())
        return {};
    return {whole.begin() + long(offset), whole.end()};
}

struct OpenCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    int32_t result;
    int frames = 0; // in the whole recording the bytes come from
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

// Opened recordings must show pictures, seek by the time from their first picture, and
// measure their length from it too.
TEST_P(OpenTest, OpensRecordingsFromAnyByteAndRefusesTheRest) {
    std::vector<uint8_t> bytes = GetParam().bytes();
    ASSERT_FALSE(bytes.empty());
    TempDir dir;
    const std::string path = dir.file("recording.mpg");
    writeFile(path, bytes);
    TarnwellHost t;
    ASSERT_EQ(t.open(path), GetParam().result);
    if (GetParam().result != DECODER_OK) {
        EXPECT_EQ(t.host.CheckState(&t.tag), DECODER_STATE_CLOSED);
        return;
    }
    const int64_t first = t.screen->frame();
    ASSERT_GE(first, 0);
    EXPECT_EQ(t.seekMs(1000), DECODER_OK);
    EXPECT_EQ(t.screen->frame(), first + 25);
    EXPECT_EQ(t.timeMs(), 1000);
    const int shown = GetParam().frames - int(first);
    EXPECT_EQ(t.host.DLL_GetFileLengthSec(&t.tag), shown / 25);
    FilePositionBlock half{t.tag, 0.5f};
    EXPECT_EQ(t.host.DLL_SetFilePosition(&half), DECODER_OK);
    EXPECT_NEAR(double(t.screen->frame()), double(first) + shown / 2.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenTest,
    ::testing::Values(
        // Cut inside a pack, seconds before the next key frame and its headers.
        OpenCase{"h264_from_inside_a_pack", [] { return from(VIMBRA_TEST_LONG_GOP_H264, 10001); },
                 DECODER_OK, 400},
        OpenCase{"h264_from_later", [] { return from(VIMBRA_TEST_LONG_GOP_H264, 40001); },
                 DECODER_OK, 400},
        // Past its last key frame: there is video, but none of it can be decoded.
        OpenCase{"h264_after_its_last_key_frame",
                 [] {
                     return from(VIMBRA_TEST_LONG_GOP_H264,
                                 readFile(VIMBRA_TEST_LONG_GOP_H264).size() * 3 / 4 + 1);
                 },
                 DECODER_ERR_FORMAT},
        OpenCase{"mpeg2_from_inside_a_pack", [] { return from(VIMBRA_TEST_MPG, 123457); },
                 DECODER_OK, 250},
        OpenCase{"png", [] { return encodeAlone(AV_CODEC_ID_PNG); }, DECODER_ERR_FORMAT},
        OpenCase{"jpeg", [] { return encodeAlone(AV_CODEC_ID_MJPEG); }, DECODER_ERR_FORMAT},
        OpenCase{"text", [] { return std::vector<uint8_t>(20000, 'x'); }, DECODER_ERR_FORMAT},
        OpenCase{"mpeg_audio", [] { return encodeAlone(AV_CODEC_ID_MP2); }, DECODER_ERR_NO_VIDEO}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
