#include "Picture.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vimbra::engine {

namespace {

uint8_t rounded(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

#if defined(__x86_64__)
// One row through the table, 32 pixels at a time: the table as sixteen 16-byte pieces, each
// vector through every piece by a byte shuffle that keeps only the bytes the piece holds
// (the others pushed past 0x7f, which the shuffle zeroes). About 1.4 times the speed of
// the word-at-a-time lookup; returns the pixels done.
__attribute__((target("avx2"))) int tableRowAvx2(const uint8_t* __restrict table,
                                                 const uint8_t* __restrict s, uint8_t* __restrict d,
                                                 int w) {
    __m256i piece[16];
    for (int k = 0; k < 16; ++k)
        piece[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
    const __m256i keep = _mm256_set1_epi8(0x70), next = _mm256_set1_epi8(0x10);
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i r = _mm256_setzero_si256();
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) {
            r = _mm256_or_si256(r, _mm256_shuffle_epi8(piece[k], _mm256_adds_epu8(index, keep)));
            index = _mm256_sub_epi8(index, next);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), r);
    }
    return x;
}
#endif

} // namespace

void applyTable(const uint8_t* __restrict table, const uint8_t* __restrict src, int srcStride,
                uint8_t* __restrict dst, int dstStride, int w, int h) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + ptrdiff_t(y) * srcStride;
        uint8_t* d = dst + ptrdiff_t(y) * dstStride;
        int x = 0;
#if defined(__x86_64__)
        if (avx2)
            x = tableRowAvx2(table, s, d, w);
#endif
        // Eight at a time, read and written as one word: byte loads and stores one by one
        // cost several times as much.
        for (; x + 8 <= w; x += 8) {
            uint64_t in;
            std::memcpy(&in, s + x, 8);
            // Spelled out: a loop here is left rolled, its shifts by a register.
            uint64_t o = uint64_t(table[in & 0xff]) | uint64_t(table[(in >> 8) & 0xff]) << 8 |
                         uint64_t(table[(in >> 16) & 0xff]) << 16 |
                         uint64_t(table[(in >> 24) & 0xff]) << 24 |
                         uint64_t(table[(in >> 32) & 0xff]) << 32 |
                         uint64_t(table[(in >> 40) & 0xff]) << 40 |
                         uint64_t(table[(in >> 48) & 0xff]) << 48 | uint64_t(table[in >> 56]) << 56;
            std::memcpy(d + x, &o, 8);
        }
        for (; x < w; ++x)
            d[x] = table[s[x]];
    }
}

namespace {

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

// libyuv's conversion for the picture's colours; null for what it has none for.
const libyuv::YuvConstants* yuvColours(const AVFrame* f) {
    bool full = f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P ||
                f->format == AV_PIX_FMT_YUVJ422P;
    bool bt709 = f->colorspace == AVCOL_SPC_BT709;
    // What libswscale takes as BT.601 (SWS_CS_DEFAULT): anything but BT.709.
    if (bt709)
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

} // namespace

bool Scaler::scaleYuv(const AVFrame* in, int width, int height, std::vector<uint8_t>& out) {
    enum class Layout { I420, I422, NV12 };
    Layout layout;
    switch (in->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        layout = Layout::I420;
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        layout = Layout::I422;
        break;
    case AV_PIX_FMT_NV12:
        layout = Layout::NV12;
        break;
    default:
        return false;
    }
    const libyuv::YuvConstants* colours = yuvColours(in);
    const uint8_t* y = in->data[0];
    const uint8_t* u = in->data[1];
    const uint8_t* v = in->data[2];
    int ys = in->linesize[0], us = in->linesize[1], vs = in->linesize[2];
    int sw = in->width, sh = in->height;
    // Chroma at a stage's size: half as wide, and half as high but for 4:2:2; NV12's two
    // interleaved in one plane.
    auto chromaWidth = [&](int w) {
        return layout == Layout::NV12 ? 2 * ((w + 1) / 2) : (w + 1) / 2;
    };
    auto chromaHeight = [&](int h) { return layout == Layout::I422 ? h : (h + 1) / 2; };
    auto planes = [&](int slot, int w, int h, uint8_t*& dy, uint8_t*& du, uint8_t*& dv) {
        size_t ySize = size_t(w) * size_t(h);
        size_t cSize = size_t(chromaWidth(w)) * size_t(chromaHeight(h));
        std::vector<uint8_t>& buf = m_stage[slot];
        buf.resize(ySize + 2 * cSize);
        dy = buf.data();
        du = dy + ySize;
        dv = du + cSize;
    };
    // One scaling stage into m_stage[slot]; the planes then read from there.
    auto stage = [&](int slot, int w, int h, libyuv::FilterMode filter) {
        int cs = chromaWidth(w);
        uint8_t *dy, *du, *dv;
        planes(slot, w, h, dy, du, dv);
        int r = -1;
        if (layout == Layout::I420)
            r = libyuv::I420Scale(y, ys, u, us, v, vs, sw, sh, dy, w, du, cs, dv, cs, w, h, filter);
        else if (layout == Layout::I422)
            r = libyuv::I422Scale(y, ys, u, us, v, vs, sw, sh, dy, w, du, cs, dv, cs, w, h, filter);
        else
            r = libyuv::NV12Scale(y, ys, u, us, sw, sh, dy, w, du, cs, w, h, filter);
        if (r != 0)
            return false;
        y = dy;
        u = du;
        v = dv;
        ys = w;
        us = vs = cs;
        sw = w;
        sh = h;
        return true;
    };
    // Shrinking by two or more: halvings with a box filter (each pixel the mean of four,
    // libyuv's fastest path) while the picture is at least twice the window's size, then
    // bilinear to the size. As smooth as one box filter over the whole factor, and at an
    // uneven factor (720 x 576 into 324 x 245) about a fifth of its cost.
    int slot = 0;
    while (sw >= 2 * width && sh >= 2 * height) {
        if (!stage(slot, sw / 2, sh / 2, libyuv::kFilterBox))
            return false;
        slot ^= 1;
    }
    if ((sw != width || sh != height) && !stage(slot, width, height, libyuv::kFilterBilinear))
        return false;
    auto convert = [&](const uint8_t* cy, int cys, const uint8_t* cu, int cus, const uint8_t* cv,
                       int cvs, uint8_t* dst, int rows) {
        // libyuv's ARGB is B, G, R, A in memory: the BGRA the sink takes.
        if (layout == Layout::I420)
            return libyuv::I420ToARGBMatrix(cy, cys, cu, cus, cv, cvs, dst, width * 4, colours,
                                            width, rows);
        if (layout == Layout::I422)
            return libyuv::I422ToARGBMatrix(cy, cys, cu, cus, cv, cvs, dst, width * 4, colours,
                                            width, rows);
        return libyuv::NV12ToARGBMatrix(cy, cys, cu, cus, dst, width * 4, colours, width, rows);
    };
    out.resize(size_t(width) * size_t(height) * 4);
    if (!m_tables.lumaOn && !m_tables.chromaOn)
        return convert(y, ys, u, us, v, vs, out.data(), height) == 0;
    // The adjustments on the planes at the window's size, never on the decoder's own frame
    // (the cache and the capture share it): a band of rows at a time into a small buffer
    // that the conversion reads while it is still in the cache.
    const int band = 16;
    const int cw = chromaWidth(width), cBand = chromaHeight(band);
    m_band.resize(size_t(width) * band + 2 * size_t(cw) * size_t(cBand));
    uint8_t* by = m_band.data();
    uint8_t* bu = by + size_t(width) * band;
    uint8_t* bv = bu + size_t(cw) * size_t(cBand);
    for (int row = 0; row < height; row += band) {
        int rows = std::min(band, height - row);
        int cRow = layout == Layout::I422 ? row : row / 2;
        const uint8_t* py = y + ptrdiff_t(row) * ys;
        const uint8_t* pu = u + ptrdiff_t(cRow) * us;
        const uint8_t* pv = v + ptrdiff_t(cRow) * vs;
        int pys = ys, pus = us, pvs = vs;
        if (m_tables.lumaOn) {
            applyTable(m_tables.luma, py, ys, by, width, width, rows);
            py = by;
            pys = width;
        }
        if (m_tables.chromaOn) {
            int cRows = chromaHeight(rows);
            applyTable(m_tables.chroma, pu, us, bu, cw, cw, cRows);
            pu = bu;
            pus = cw;
            if (layout != Layout::NV12) {
                applyTable(m_tables.chroma, pv, vs, bv, cw, cw, cRows);
                pv = bv;
                pvs = cw;
            }
        }
        if (convert(py, pys, pu, pus, pv, pvs, out.data() + size_t(row) * width * 4, rows) != 0)
            return false;
    }
    return true;
}

void Scaler::setAdjust(const VideoAdjust& a) {
    if (a == m_adjust)
        return;
    m_adjust = a;
    m_tables.build(a);
}

void AdjustTables::build(const VideoAdjust& a) {
    // In this order on 8-bit luma, each step rounded and clamped: contrast about 128,
    // brightness, then gamma over the video range above black (16..235).
    double contrast = std::exp2(a.contrast / 50.0), gamma = std::exp2(-a.gamma / 50.0);
    for (int i = 0; i < 256; ++i) {
        int y = rounded(128 + (i - 128) * contrast);
        y = std::clamp(y + a.brightness, 0, 255);
        if (y > 16)
            y = rounded(16 + 219 * std::pow((y - 16) / 219.0, gamma));
        luma[i] = uint8_t(y);
    }
    double saturation = std::exp2(a.saturation / 50.0);
    for (int i = 0; i < 256; ++i)
        chroma[i] = rounded(128 + (i - 128) * saturation);
    lumaOn = a.contrast != 0 || a.brightness != 0 || a.gamma != 0;
    chromaOn = a.saturation != 0;
}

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
    setAdjust(adjust);
    bool neutral = !m_tables.lumaOn && !m_tables.chromaOn;
    if ((!m_swscaleOnly || !neutral) && scaleYuv(in, width, height, out))
        return true;
    if (!neutral) {
        // libyuv lacks the format: libswscale makes it 8-bit 4:2:0 at its own size (the
        // same colours and range), and the tables and libyuv take it from there.
        SwsContext* ctx = sws_getCachedContext(
            m_toYuv.release(), in->width, in->height, AVPixelFormat(in->format), in->width,
            in->height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        m_toYuv.reset(ctx);
        if (!ctx)
            return false;
        int range = in->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        const int* coeffs =
            sws_getCoefficients(in->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        sws_setColorspaceDetails(ctx, coeffs, range, coeffs, range, 0, 1 << 16, 1 << 16);
        if (!m_yuv || m_yuv->width != in->width || m_yuv->height != in->height) {
            m_yuv.reset(av_frame_alloc());
            if (!m_yuv)
                return false;
            m_yuv->format = AV_PIX_FMT_YUV420P;
            m_yuv->width = in->width;
            m_yuv->height = in->height;
            if (av_frame_get_buffer(m_yuv.get(), 0) < 0) {
                m_yuv.reset();
                return false;
            }
        }
        m_yuv->colorspace = in->colorspace;
        m_yuv->color_range = AVColorRange(range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
        if (sws_scale(ctx, in->data, in->linesize, 0, in->height, m_yuv->data, m_yuv->linesize) !=
            in->height)
            return false;
        return scaleYuv(m_yuv.get(), width, height, out);
    }
    SwsContext* ctx = sws_getCachedContext(
        m_ctx.release(), in->width, in->height, AVPixelFormat(in->format), width, height,
        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_ctx.reset(ctx);
    if (!ctx)
        return false;
    if (ctx != m_configured || in->colorspace != m_space || in->color_range != m_range) {
        int space = in->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        int srcRange = in->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        int* invTable = nullptr;
        int* table = nullptr;
        int curSrcRange = 0, curDstRange = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(ctx, &invTable, &curSrcRange, &table, &curDstRange, &b, &c,
                                     &s) >= 0) {
            // Formats that are not YUV have no colour details to set; that is fine.
            sws_setColorspaceDetails(ctx, sws_getCoefficients(space), srcRange || curSrcRange,
                                     table, 1, 0, 1 << 16, 1 << 16);
        }
        m_configured = ctx;
        m_space = in->colorspace;
        m_range = in->color_range;
    }
    // libswscale's vector code may store a little past the last row.
    out.resize(size_t(width) * size_t(height + 1) * 4 + 64);
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * 4, 0, 0, 0};
    return sws_scale(ctx, in->data, in->linesize, 0, in->height, dst, dstStride) == height;
}

FramePtr captureRgb(const AVFrame* frame) {
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return {};
    FramePtr rgb(av_frame_alloc());
    if (!rgb)
        return {};
    rgb->width = frame->width;
    rgb->height = frame->height;
    rgb->format = AV_PIX_FMT_BGR24;
    if (av_frame_get_buffer(rgb.get(), 0) < 0)
        return {};
    SwsPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                              frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                              nullptr, nullptr));
    if (!sws)
        return {};
    if (frame->colorspace == AVCOL_SPC_BT709) {
        int *inv = nullptr, *table = nullptr, sr = 0, dr = 0, b = 0, c = 0, s = 0;
        if (sws_getColorspaceDetails(sws.get(), &inv, &sr, &table, &dr, &b, &c, &s) >= 0)
            sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SWS_CS_ITU709), sr, table, dr,
                                     b, c, s);
    }
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, rgb->data,
                  rgb->linesize) != frame->height)
        return {};
    return rgb;
}

namespace {

// Encodes one picture with an image encoder and writes it whole; a file that cannot be
// written completely is removed.
bool encodeTo(AVCodecID id, const AVFrame* picture, const std::string& path) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return false;
    CodecPtr enc(avcodec_alloc_context3(codec));
    if (!enc)
        return false;
    enc->width = picture->width;
    enc->height = picture->height;
    enc->pix_fmt = AVPixelFormat(picture->format);
    enc->time_base = AVRational{1, 25};
    if (avcodec_open2(enc.get(), codec, nullptr) < 0)
        return false;
    if (avcodec_send_frame(enc.get(), picture) < 0)
        return false;
    PacketPtr pkt(av_packet_alloc());
    if (!pkt || avcodec_receive_packet(enc.get(), pkt.get()) < 0)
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

bool usable(const AVFrame* frame, const std::string& path) {
    return frame && frame->width > 0 && frame->height > 0 && !path.empty();
}

} // namespace

bool writeBmp(const AVFrame* frame, const std::string& path) {
    if (!usable(frame, path))
        return false;
    FramePtr bgr = captureRgb(frame);
    return bgr && encodeTo(AV_CODEC_ID_BMP, bgr.get(), path);
}

bool writePng(const AVFrame* frame, const std::string& path) {
    if (!usable(frame, path))
        return false;
    FramePtr bgr = captureRgb(frame);
    if (!bgr)
        return false;
    // PNG stores RGB: the same bytes, reordered.
    FramePtr rgb(av_frame_alloc());
    if (!rgb)
        return false;
    rgb->width = frame->width;
    rgb->height = frame->height;
    rgb->format = AV_PIX_FMT_RGB24;
    if (av_frame_get_buffer(rgb.get(), 0) < 0)
        return false;
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* s = bgr->data[0] + ptrdiff_t(y) * bgr->linesize[0];
        uint8_t* d = rgb->data[0] + ptrdiff_t(y) * rgb->linesize[0];
        for (int x = 0; x < frame->width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return encodeTo(AV_CODEC_ID_PNG, rgb.get(), path);
}

bool writePngBgra(const uint8_t* pixels, int width, int height, const std::string& path) {
    if (!pixels || width <= 0 || height <= 0 || path.empty())
        return false;
    FramePtr rgb(av_frame_alloc());
    if (!rgb)
        return false;
    rgb->width = width;
    rgb->height = height;
    rgb->format = AV_PIX_FMT_RGB24;
    if (av_frame_get_buffer(rgb.get(), 0) < 0)
        return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + size_t(y) * size_t(width) * 4;
        uint8_t* d = rgb->data[0] + ptrdiff_t(y) * rgb->linesize[0];
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return encodeTo(AV_CODEC_ID_PNG, rgb.get(), path);
}

} // namespace vimbra::engine
