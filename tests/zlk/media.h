// Small libavcodec helpers for the tests: decode packets, scale a picture to BGRA.
#pragma once

#include "framecode.h"

#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testmedia {

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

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

} // namespace testmedia
