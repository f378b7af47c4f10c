// Picture conversions of the presentation thread: scaling a decoded frame to the
// window's size as BGRA, and writing the shown frame as a BMP file.
#pragma once

#include "Av.h"
#include "Engine.h"

#include <string>
#include <vector>

namespace vimbra::engine {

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
    bool m_lumaOn = false, m_chromaOn = false;
    uint8_t m_luma[256] = {}, m_chroma[256] = {};
    std::vector<uint8_t> m_band; // adjusted rows on their way to the conversion
};

// A 24-bit BMP of the whole frame at its own size, by libavcodec's BMP encoder.
bool writeBmp(const AVFrame* frame, const std::string& path);
// A PNG of the whole frame at its own size through the same conversion as writeBmp, so that
// both hold the same pixels.
bool writePng(const AVFrame* frame, const std::string& path);
// A PNG of a top-down BGRA picture (stride width * 4), as the window is drawn.
bool writePngBgra(const uint8_t* pixels, int width, int height, const std::string& path);

} // namespace vimbra::engine
