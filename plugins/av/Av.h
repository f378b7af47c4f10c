// Owning handles for the FFmpeg objects the engine, the sources, the tools and the tests pass
// around: one deleter per kind of object, each calling FFmpeg's own free function.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vimbra::av {

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct ParamsFree {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
struct BsfFree {
    void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
// A demuxer opened with avformat_open_input.
struct InputFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// A muxer made with avformat_alloc_output_context2: its file, when it opened one, too.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->oformat && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using ParamsPtr = std::unique_ptr<AVCodecParameters, ParamsFree>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputFree>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

inline FramePtr cloneFrame(const AVFrame* f) {
    return FramePtr(f ? av_frame_clone(f) : nullptr);
}

} // namespace vimbra::av

// The engine and the plug-ins' sources name them as their own.
namespace vimbra::engine {
using namespace vimbra::av;
}
