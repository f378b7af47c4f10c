// Picture conversions of the presentation thread: scaling a decoded frame to the
// window's size as BGRA, and writing the shown frame as a BMP file.
#pragma once

#include "Av.h"
#include "Engine.h"

#include <string>
#include <vector>

namespace vimbra::engine {

// The adjustments' lookup tables (docs/engine.md); a table is left out (off) when neutral.
struct AdjustTables {
    bool lumaOn = false, chromaOn = false;
    uint8_t luma[256] = {}, chroma[256] = {};
    void build(const VideoAdjust& adjust);
};

// dst = table[src] over a w x h plane.
void applyTable(const uint8_t* table, const uint8_t* src, int srcStride, uint8_t* dst,
                int dstStride, int w, int h);

class Scaler {
public:
    // libyuv scales the formats it covers (8-bit 4:2:0, 4:2:2 and NV12), libswscale the rest;
    // swscaleOnly takes libswscale for all (a benchmark's peer). Adjusted pictures always
    // take libyuv, those of other formats first made 8-bit 4:2:0 by libswscale.
    explicit Scaler(bool swscaleOnly = false) : m_swscaleOnly(swscaleOnly) {}
    // Scales (the crop of) src to width x height, top-down BGRA with stride width * 4.
    bool scale(const AVFrame* src, const Crop& crop, const VideoAdjust& adjust, int width,
               int height, std::vector<uint8_t>& out);

private:
    // False when libyuv does not cover the picture's format or colours.
    bool scaleYuv(const AVFrame* in, int width, int height, std::vector<uint8_t>& out);
    void setAdjust(const VideoAdjust& adjust);

    bool m_swscaleOnly;
    std::vector<uint8_t> m_stage[2]; // the picture on its way to the window's size, still YUV
    SwsPtr m_ctx;
    SwsContext* m_configured = nullptr;
    int m_space = -1, m_range = -1;
    SwsPtr m_toYuv; // other formats to 8-bit 4:2:0 for the adjustments
    FramePtr m_yuv;
    // The adjustments as lookup tables on the scaled planes; a step left out when neutral.
    VideoAdjust m_adjust;
    AdjustTables m_tables;
    std::vector<uint8_t> m_band; // adjusted rows on their way to the conversion
};

// The whole frame at its own size as top-down 24-bit BGR (B, G, R in memory), by the one
// conversion the captured frame, the exact zoom and the pixel readout share, so that they
// give the same colour for the same recording pixel. Null when it cannot be converted.
FramePtr captureRgb(const AVFrame* frame);

// A 24-bit BMP of the whole frame at its own size (captureRgb), by libavcodec's BMP encoder.
bool writeBmp(const AVFrame* frame, const std::string& path);
// A PNG of the whole frame at its own size through the same conversion (captureRgb), so that
// it holds the BMP's pixels.
bool writePng(const AVFrame* frame, const std::string& path);
// A PNG of a top-down BGRA picture (stride width * 4), as the window is drawn.
bool writePngBgra(const uint8_t* pixels, int width, int height, const std::string& path);

} // namespace vimbra::engine
