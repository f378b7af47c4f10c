// The sample maker's recordings: their settings, a readable frame number in every picture,
// in order, and the tone at the start of every second.
#include "media.h"
#include "zlk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Recordings are opened and their settings checked, and the two short ones are then decoded to the
// end, with the frame number read from each picture and the sound gathered as floats. The zlk file
// comes record by record from zlk::Reader and the mpg packet by packet from libavformat, but both
// feed testmedia::Decoder, whose sinks append to numbers and sound. Because the sinks append in
// output order, numbers[i] == i after the video flush proves that no picture is missing, repeated
// or misplaced. The bundled minute-long samples are opened for their length and, for zlk, key
// frame count, without decoding.
TEST(Samples, ZlkSampleHasItsSettingsFrameNumbersKeyFramesAndTone) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(SHORT_ZLK, err);
    ASSERT_TRUE(r) << int(err);
    const auto& h = r->header();
    EXPECT_EQ(h.width, 704);
    EXPECT_EQ(h.height, 576);
    EXPECT_EQ(h.frameRateNum * 1.0 / h.frameRateDen, 25.0);
    EXPECT_EQ(h.audioCodec, zlk::AudioCodec::PcmMulaw);
    EXPECT_EQ(h.audioSampleRate, 8000u);
    EXPECT_EQ(h.audioChannels, 1);
    EXPECT_TRUE(r->indexFromFile());
    EXPECT_EQ(r->durationUs(), 3000000);
    ASSERT_EQ(r->keyFrames().size(), 2u); // GOP 50 over 75 frames
    // Frame 50 at 40000 us a frame.
    EXPECT_EQ(r->keyFrames()[1].timestampUs, 2000000);

    testmedia::Decoder dec(AV_CODEC_ID_H264);
    std::vector<int64_t> numbers;
    std::vector<float> sound;
    auto sink = [&](AVFrame* f) { numbers.push_back(testmedia::readScaled(f, 388, 324)); };
    zlk::Record rec;
    int videoRecords = 0;
    while (r->next(rec)) {
        if (rec.type == zlk::RecordType::Audio) {
            // Mu-law holds one sample per byte; the division brings it to the -1..1 range that
            // expectTone's limits assume.
            for (uint8_t b : rec.payload)
                sound.push_back(testmedia::muLawToLinear(b) / 32768.0f);
            continue;
        }
        // Sound records never get here, so the count is the frame number: frame 10 must be at
        // 400000.
        EXPECT_EQ(rec.timestampUs, videoRecords * 40000);
        if (rec.type == zlk::RecordType::VideoKey) {
            // A key frame starts playback on its own: SPS, PPS and an IDR slice.
            bool sps = false, pps = false, idr = false;
            // Looks for the start code 00 00 01; a four-byte one matches on its last three bytes.
            // The bound keeps the type byte inside the payload, and adding to i instead of
            // subtracting from size() copes with payloads under three bytes.
            for (size_t i = 0; i + 3 < rec.payload.size(); ++i)
                if (rec.payload[i] == 0 && rec.payload[i + 1] == 0 && rec.payload[i + 2] == 1) {
                    // The low five bits are the NAL unit type: 0x67 gives 7, an SPS.
                    const int type = rec.payload[i + 3] & 0x1F;
                    sps |= type == 7;
                    pps |= type == 8;
                    idr |= type == 5;
                }
            EXPECT_TRUE(sps && pps && idr) << videoRecords;
            EXPECT_EQ(videoRecords % 50, 0);
        }
        ++videoRecords;
        dec.decode(rec.payload.data(), rec.payload.size(), rec.timestampUs, sink);
    }
    dec.decode(nullptr, 0, 0, sink);
    ASSERT_EQ(numbers.size(), 75u);
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], int64_t(i));
    // Three seconds at 8000 samples each.
    EXPECT_EQ(sound.size(), 24000u);
    testmedia::expectTone(sound, 8000);
}

TEST(Samples, MpgSampleHasItsSettingsFrameNumbersGopsAndTone) {
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, SHORT_MPG, nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    EXPECT_STREQ(fmt->iformat->name, "mpeg");
    int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A negative result means no such stream, so this must hold before the indexes are used on
    // fmt->streams.
    ASSERT_GE(vi, 0);
    ASSERT_GE(ai, 0);
    const AVCodecParameters* vp = fmt->streams[vi]->codecpar;
    EXPECT_EQ(vp->codec_id, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(vp->width, 720);
    EXPECT_EQ(vp->height, 576);
    EXPECT_EQ(av_q2d(fmt->streams[vi]->avg_frame_rate), 25.0);
    EXPECT_EQ(fmt->streams[ai]->codecpar->codec_id, AV_CODEC_ID_MP2);

    testmedia::Decoder video(AV_CODEC_ID_MPEG2VIDEO, vp);
    testmedia::Decoder audio(AV_CODEC_ID_MP2, fmt->streams[ai]->codecpar);
    std::vector<int64_t> numbers;
    std::vector<float> sound;
    std::vector<size_t> keys;
    auto vsink = [&](AVFrame* f) {
        // The size before the push is this picture's own index, so keys holds positions in display
        // order.
        if (f->key_frame)
            keys.push_back(numbers.size());
        numbers.push_back(testmedia::readScaled(f, 720, 576));
    };
    auto asink = [&](AVFrame* f) {
        // Only the first plane is read, so one channel is enough for the tone check.
        const auto* left = reinterpret_cast<const int16_t*>(f->data[0]); // planar s16
        for (int i = 0; i < f->nb_samples; ++i)
            sound.push_back(left[i] / 32768.0f);
    };
    AVPacket* p = av_packet_alloc();
    while (av_read_frame(fmt, p) >= 0) {
        if (p->stream_index == vi)
            video.decode(p->data, size_t(p->size), p->pts, vsink);
        else if (p->stream_index == ai)
            audio.decode(p->data, size_t(p->size), p->pts, asink);
        av_packet_unref(p);
    }
    av_packet_free(&p);
    // The pictures are counted exactly, so those still held by the decoder must come out first.
    video.decode(nullptr, 0, 0, vsink);
    // vp points into this context and must not be used after it closes.
    avformat_close_input(&fmt);
    ASSERT_EQ(numbers.size(), 75u);
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], int64_t(i));
    EXPECT_EQ(keys, (std::vector<size_t>{0, 12, 24, 36, 48, 60, 72}));
    testmedia::expectTone(sound, 48000);
}

TEST(Samples, BundledSamplesHaveTheDefaultSettings) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(std::string(SAMPLES_DIR) + "/sample.zlk", err);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->durationUs(), 60000000);
    // 60 s at 25 frames a second is 1500 frames, and a GOP of 50 gives 30 key frames.
    EXPECT_EQ(r->keyFrames().size(), 30u);
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, (std::string(SAMPLES_DIR) + "/sample.mpg").c_str(), nullptr,
                                  nullptr),
              0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    EXPECT_NEAR(double(fmt->duration) / AV_TIME_BASE, 60.0, 0.1);
    avformat_close_input(&fmt);
}

} // namespace
