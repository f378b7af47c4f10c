// Small libavcodec helpers for the tests: decode packets, scale a picture to BGRA.
#pragma once

#include "Av.h"
#include "framecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testmedia {

using vimbra::av::FramePtr;

class Decoder {
public:
    explicit Decoder(AVCodecID id, const AVCodecParameters* par = nullptr) {
        const AVCodec* codec = avcodec_find_decoder(id);
        m_ctx = avcodec_alloc_context3(codec);
        if (par)
            avcodec_parameters_to_context(m_ctx, par);
        m_ctx->thread_count = 1;
        m_ok = avcodec_open2(m_ctx, codec, nullptr) >= 0;
    }
    ~Decoder() { avcodec_free_context(&m_ctx); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool ok() const { return m_ok; }
    // Feeds one packet (null data flushes) and hands every frame that comes out to sink.
    void decode(const uint8_t* data, size_t size, int64_t pts,
                const std::function<void(AVFrame*)>& sink) {
        AVPacket* p = av_packet_alloc();
        if (data) {
            av_new_packet(p, int(size));
            std::copy(data, data + size, p->data);
            p->pts = pts;
            p->dts = pts;
        }
        avcodec_send_packet(m_ctx, data ? p : nullptr);
        av_packet_free(&p);
        AVFrame* f = av_frame_alloc();
        while (avcodec_receive_frame(m_ctx, f) >= 0) {
            sink(f);
            av_frame_unref(f);
        }
        av_frame_free(&f);
    }

private:
    AVCodecContext* m_ctx = nullptr;
    bool m_ok = false;
};

// The frame number read from the picture scaled to w x h (BGRA, as a window shows it).
inline int64_t readScaled(const AVFrame* f, int w, int h) {
    SwsContext* sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), w, h,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
    uint8_t* dst[1] = {bgra.data()};
    int stride[1] = {w * 4};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
    sws_freeContext(sws);
    return framecode::read({bgra.data(), w, h, w * 4, framecode::PixelFormat::Bgra32});
}

inline int16_t muLawToLinear(uint8_t u) {
    u = uint8_t(~u);
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7);
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

// Checks the tone: loud in the first 100 ms of each second, silent from 200 to 900 ms.
inline void expectTone(const std::vector<float>& s, int rate) {
    const size_t seconds = s.size() / size_t(rate);
    ASSERT_GE(seconds, 2u);
    for (size_t k = 0; k < seconds; ++k) {
        auto rms = [&](double from, double to) {
            double sum = 0;
            const size_t a = size_t((double(k) + from) * rate), b = size_t((double(k) + to) * rate);
            for (size_t i = a; i < b; ++i)
                sum += double(s[i]) * s[i];
            return std::sqrt(sum / double(b - a));
        };
        EXPECT_GT(rms(0.01, 0.09), 0.2) << "second " << k;
        EXPECT_LT(rms(0.2, 0.9), 0.01) << "second " << k;
    }
}

} // namespace testmedia
