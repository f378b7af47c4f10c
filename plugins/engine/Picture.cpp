#include "Picture.h"

#include <algorithm>
#include <cstdio>

namespace vimbra::engine {

namespace {

int toFixed(int percent, int neutral) {
    return int(((int64_t(percent + neutral) << 16) + 50) / 100);
}

FramePtr cropped(const AVFrame* src, const Crop& crop) {
    FramePtr f = cloneFrame(src);
    if (!f || crop.empty())
        return f;
    int l = std::clamp(crop.left, 0, src->width - 1), t = std::clamp(crop.top, 0, src->height - 1);
    int r = std::clamp(crop.right, l + 1, src->width),
        b = std::clamp(crop.bottom, t + 1, src->height);
    f->crop_left = size_t(l);
    f->crop_top = size_t(t);
    f->crop_right = size_t(src->width - r);
    f->crop_bottom = size_t(src->height - b);
    if (av_frame_apply_cropping(f.get(), AV_FRAME_CROP_UNALIGNED) < 0)
        return cloneFrame(src);
    return f;
}

} // namespace

bool Scaler::scale(const AVFrame* src, const Crop& crop, const VideoAdjust& adjust, int width,
                   int height, std::vector<uint8_t>& out) {
    if (!src || width <= 0 || height <= 0 || src->width <= 0 || src->height <= 0)
        return false;
    FramePtr holder;
    const AVFrame* in = src;
    if (!crop.empty()) {
        holder = cropped(src, crop);
        if (!holder)
            return false;
        in = holder.get();
    }
    SwsContext* ctx = sws_getCachedContext(
        m_ctx.release(), in->width, in->height, AVPixelFormat(in->format), width, height,
        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_ctx.reset(ctx);
    if (!ctx)
        return false;
    bool adjustChanged = adjust.brightness != m_adjust.brightness ||
                         adjust.contrast != m_adjust.contrast ||
                         adjust.saturation != m_adjust.saturation;
    if (ctx != m_configured || adjustChanged || in->colorspace != m_space ||
        in->color_range != m_range) {
        int space = in->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        int srcRange = in->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        int* invTable = nullptr;
        int* table = nullptr;
        int curSrcRange = 0, curDstRange = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(ctx, &invTable, &curSrcRange, &table, &curDstRange, &b, &c,
                                     &s) >= 0) {
            // Formats that are not YUV have no colour details to set; that is fine.
            sws_setColorspaceDetails(ctx, sws_getCoefficients(space), srcRange || curSrcRange,
                                     table, 1, toFixed(adjust.brightness, 0),
                                     toFixed(adjust.contrast, 100),
                                     toFixed(adjust.saturation, 100));
        }
        m_configured = ctx;
        m_adjust = adjust;
        m_space = in->colorspace;
        m_range = in->color_range;
    }
    // libswscale's vector code may store a little past the last row.
    out.resize(size_t(width) * size_t(height + 1) * 4 + 64);
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * 4, 0, 0, 0};
    return sws_scale(ctx, in->data, in->linesize, 0, in->height, dst, dstStride) == height;
}

bool writeBmp(const AVFrame* frame, const std::string& path) {
    if (!frame || frame->width <= 0 || frame->height <= 0 || path.empty())
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_BMP);
    if (!codec)
        return false;
    CodecPtr enc(avcodec_alloc_context3(codec));
    if (!enc)
        return false;
    enc->width = frame->width;
    enc->height = frame->height;
    enc->pix_fmt = AV_PIX_FMT_BGR24;
    enc->time_base = AVRational{1, 25};
    if (avcodec_open2(enc.get(), codec, nullptr) < 0)
        return false;

    FramePtr rgb(av_frame_alloc());
    rgb->width = frame->width;
    rgb->height = frame->height;
    rgb->format = AV_PIX_FMT_BGR24;
    if (av_frame_get_buffer(rgb.get(), 0) < 0)
        return false;
    SwsPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                              frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                              nullptr, nullptr));
    if (!sws)
        return false;
    if (frame->colorspace == AVCOL_SPC_BT709) {
        int *inv = nullptr, *table = nullptr, sr = 0, dr = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(sws.get(), &inv, &sr, &table, &dr, &b, &c, &s) >= 0)
            sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SWS_CS_ITU709), sr, table, dr,
                                     b, c, s);
    }
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);

    if (avcodec_send_frame(enc.get(), rgb.get()) < 0)
        return false;
    PacketPtr pkt(av_packet_alloc());
    if (avcodec_receive_packet(enc.get(), pkt.get()) < 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(pkt->data, 1, size_t(pkt->size), f) == size_t(pkt->size);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace vimbra::engine
