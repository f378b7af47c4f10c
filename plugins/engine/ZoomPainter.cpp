/*
 * Paints a zoomed view of a picture into a buffer of four bytes per device pixel. draw checks the
 * sizes and picks one of two ways. Exact views convert the whole picture, keep the result while
 * picture and adjustments stay the same, and repeat its pixels as blocks. Smooth views have the
 * caller's Scaler enlarge just the region shown, then cut the window out of it. The working
 * buffers are members reused between calls without a lock, so calls on one painter must not
 * overlap.
 */
#include "ZoomPainter.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vimbra::engine {

namespace {

// A copy of f with the adjustments' tables on its 8-bit YUV planes, the capture's
// conversion to follow; null for other formats, which go through 8-bit 4:2:0 first.
FramePtr adjustedCopy(const AVFrame* f, const AdjustTables& t) {
    // Luma must have plane 0 to itself, because its table runs over whole rows of that plane;
    // packed 4:2:2 is refused for that reason.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    if (!d ||
        (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->nb_components < 3 || d->comp[0].depth != 8 ||
        d->comp[1].depth != 8 || d->comp[0].plane != 0 || d->comp[1].plane == 0)
        return {};
    FramePtr out(av_frame_alloc());
    if (!out)
        return {};
    out->format = f->format;
    out->width = f->width;
    out->height = f->height;
    // The whole picture is copied first, so a plane whose table is off, or an alpha plane, keeps
    // its values.
    if (av_frame_get_buffer(out.get(), 0) < 0 || av_frame_copy(out.get(), f) < 0 ||
        av_frame_copy_props(out.get(), f) < 0)
        return {};
    // Rounded up to take in the last chroma sample of an odd size: 1921 wide at 4:2:0 gives 961.
    const int cw = AV_CEIL_RSHIFT(f->width, d->log2_chroma_w);
    const int ch = AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
    if (t.lumaOn)
        applyTable(t.luma, f->data[0], f->linesize[0], out->data[0], out->linesize[0], f->width,
                   f->height);
    if (t.chromaOn) {
        // Interleaved chroma (NV12) is one plane of twice the width.
        const bool shared = d->comp[1].plane == d->comp[2].plane;
        for (int c : {1, 2}) {
            const int plane = d->comp[c].plane;
            applyTable(t.chroma, f->data[plane], f->linesize[plane], out->data[plane],
                       out->linesize[plane], shared ? 2 * cw : cw, ch);
            if (shared)
                break;
        }
    }
    return out;
}

FramePtr toYuv420(const AVFrame* f) {
    FramePtr out(av_frame_alloc());
    if (!out)
        return {};
    out->format = AV_PIX_FMT_YUV420P;
    out->width = f->width;
    out->height = f->height;
    if (av_frame_get_buffer(out.get(), 0) < 0)
        return {};
    av_frame_copy_props(out.get(), f);
    SwsPtr sws(sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                              AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws || sws_scale(sws.get(), f->data, f->linesize, 0, f->height, out->data,
                          out->linesize) != f->height)
        return {};
    return out;
}

// A grid line over a pixel: dark on light pictures, light on dark, thin enough to read the
// pixel's colour through.
inline void shade(uint8_t* p) {
    // The weights take the bytes as blue, green, red. White (255) becomes 159 and black (0)
    // becomes 95; the fourth byte is left alone.
    const int luma = (p[0] + 5 * p[1] + 2 * p[2]) / 8;
    for (int c = 0; c < 3; ++c)
        p[c] = uint8_t(luma >= 96 ? p[c] * 5 / 8 : p[c] + (255 - p[c]) * 3 / 8);
}

} // namespace

// The frame returned belongs to the painter and lasts until a call with another picture or
// adjustment, or release. A picture is recognised by its data pointer, which relies on m_source
// keeping that buffer alive: otherwise a new picture at the same address would pass for the old
// one.
const AVFrame* ZoomPainter::converted(const AVFrame* picture, const VideoAdjust& adjust) {
    if (m_rgb && m_source && m_source->data[0] == picture->data[0] &&
        m_source->width == picture->width && m_source->height == picture->height &&
        m_adjust == adjust)
        return m_rgb.get();
    // Dropped before the key changes: if the conversion fails, m_rgb stays null and the next call
    // tries again.
    m_rgb.reset();
    m_source = cloneFrame(picture);
    m_adjust = adjust;
    m_tables.build(adjust);
    if (!m_tables.lumaOn && !m_tables.chromaOn) {
        m_rgb = captureRgb(picture);
    } else {
        FramePtr adjusted = adjustedCopy(picture, m_tables);
        if (!adjusted)
            if (FramePtr yuv = toYuv420(picture))
                adjusted = adjustedCopy(yuv.get(), m_tables);
        if (adjusted)
            m_rgb = captureRgb(adjusted.get());
    }
    return m_rgb.get();
}

bool ZoomPainter::exact(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust,
                        int width, int height, std::vector<uint8_t>& out) {
    const AVFrame* rgb = converted(picture, adjust);
    if (!rgb || g.block <= 0)
        return false;
    const int pw = rgb->width, ph = rgb->height;
    m_columns.resize(size_t(width));
    m_gridColumn.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        const long long z = g.offsetX + x;
        // Past the last block the edge column repeats, so no read leaves the row. With block 16
        // and offsetX 40, device pixel 0 shows column 2, and pixel 8 (z = 48) starts column 3.
        m_columns[size_t(x)] = int(std::min<long long>(z / g.block, pw - 1));
        m_gridColumn[size_t(x)] = g.grid && z % g.block == 0;
    }
    out.resize(size_t(width) * size_t(height) * 4);
    m_row.resize(size_t(width) * 4);
    int builtFor = -1; // the recording row m_row holds
    for (int y = 0; y < height; ++y) {
        const long long z = g.offsetY + y;
        const int ry = int(std::min<long long>(z / g.block, ph - 1));
        if (ry != builtFor) {
            const uint8_t* src = rgb->data[0] + ptrdiff_t(ry) * rgb->linesize[0];
            uint8_t* d = m_row.data();
            for (int x = 0; x < width; ++x, d += 4) {
                const uint8_t* p = src + ptrdiff_t(m_columns[size_t(x)]) * 3;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                d[3] = 255;
                if (m_gridColumn[size_t(x)])
                    shade(d);
            }
            builtFor = ry;
        }
        uint8_t* dst = out.data() + size_t(y) * size_t(width) * 4;
        std::memcpy(dst, m_row.data(), m_row.size());
        // Shaded in out, not in m_row, which the block's other rows still copy. Crossings are
        // skipped, as a second shading would take white from 159 to 99.
        if (g.grid && z % g.block == 0)
            for (int x = 0; x < width; ++x)
                if (!m_gridColumn[size_t(x)])
                    shade(dst + size_t(x) * 4);
    }
    return true;
}

bool ZoomPainter::smooth(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust,
                         Scaler& scaler, int width, int height, std::vector<uint8_t>& out) {
    const int pw = picture->width, ph = picture->height;
    const double perPixel = 1.0 / g.stepX; // device pixels per recording pixel
    // The region the window shows, a pixel wider on each side for the interpolation, from an
    // even pixel so that 4:2:0 chroma is cut on its own samples.
    const int left = std::max(0, int(std::floor(g.originX)) - 1) & ~1;
    const int top = std::max(0, int(std::floor(g.originY)) - 1) & ~1;
    const int right = std::min(pw, int(std::ceil(g.originX + width * g.stepX)) + 1);
    const int bottom = std::min(ph, int(std::ceil(g.originY + height * g.stepY)) + 1);
    if (right <= left || bottom <= top)
        return false;
    // At least the window's size, so that the clamps below have no negative upper bound and the
    // copy stays inside m_big.
    const int bigW = std::max(width, int(std::lround((right - left) * perPixel)));
    const int bigH = std::max(height, int(std::lround((bottom - top) * perPixel)));
    if (!scaler.scale(picture, Crop{left, top, right, bottom}, adjust, bigW, bigH, m_big))
        return false;
    const double sx = double(bigW) / (right - left), sy = double(bigH) / (bottom - top);
    // Uses the ratio left after rounding. For originX 100.5, stepX 0.25 and width 800, the region
    // is 98 to 302, bigW is 816 and the window starts at x0 = 10.
    const int x0 = std::clamp(int(std::lround((g.originX - left) * sx)), 0, bigW - width);
    const int y0 = std::clamp(int(std::lround((g.originY - top) * sy)), 0, bigH - height);
    out.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * width * 4,
                    m_big.data() + (size_t(y0 + y) * bigW + size_t(x0)) * 4, size_t(width) * 4);
    return true;
}

// Also forgets the cached conversion, so the next exact draw converts its picture again.
void ZoomPainter::release() {
    m_source.reset();
    m_rgb.reset();
    m_big = {};
}

// When this returns false, out has not been touched and still holds what the caller had in it.
bool ZoomPainter::draw(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust,
                       Scaler& scaler, int width, int height, std::vector<uint8_t>& out) {
    if (!picture || picture->width <= 0 || picture->height <= 0 || width <= 0 || height <= 0)
        return false;
    return g.exact ? exact(picture, g, adjust, width, height, out)
                   : smooth(picture, g, adjust, scaler, width, height, out);
}

} // namespace vimbra::engine
