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
    // Scales (the crop of) src to width x height, top-down BGRA with stride width * 4.
    bool scale(const AVFrame* src, const Crop& crop, const VideoAdjust& adjust, int width,
               int height, std::vector<uint8_t>& out);

private:
    SwsPtr m_ctx;
    SwsContext* m_configured = nullptr;
    VideoAdjust m_adjust;
    int m_space = -1, m_range = -1;
};

// A 24-bit BMP of the whole frame at its own size, by libavcodec's BMP encoder.
bool writeBmp(const AVFrame* frame, const std::string& path);

} // namespace vimbra::engine
