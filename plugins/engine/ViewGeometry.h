// How the window's pixels map to the recording's: the stretched whole picture (or the
// specified crop), or the zoomed view derived from its scale and centre and the window's
// size at that moment. The presentation thread draws by it and DLL_ReadPixel reads by it,
// so that the readout names the pixel the window shows. Pure arithmetic.
#pragma once

#include "Engine.h"

namespace vimbra::engine {

// The largest scale, window pixels per recording pixel.
inline constexpr double kMaxZoomScale = 32;

struct ViewGeometry {
    bool zoomed = false;
    bool exact = false; // whole blocks: block and offset hold
    bool grid = false;  // exact from 8 on: a line on each block's first column and row
    int ratio = 1;      // device pixels per window pixel
    // Exact: device pixels per recording pixel (the scale shown times ratio), and the
    // zoomed picture's device pixel at the window's top left (a multiple of ratio), so that
    // device pixel X shows recording pixel (offsetX + X) / block.
    int block = 0;
    long long offsetX = 0, offsetY = 0;
    // Any view: the recording coordinate at the window's left and top edges and the
    // recording pixels per device pixel.
    double originX = 0, originY = 0;
    double stepX = 0, stepY = 0;
    double scale = 0; // the scale shown (zoomed only)
};

// deviceWidth x deviceHeight: the window's client area in device pixels (ratio per window
// pixel); picture: the recording's picture size.
ViewGeometry viewGeometry(const ZoomView& zoom, const Crop& crop, int pictureWidth,
                          int pictureHeight, int deviceWidth, int deviceHeight, int ratio);

// The recording pixel shown at the window point (x, y) in client coordinates; false
// outside the window.
bool recordingPixelAt(const ViewGeometry& g, int pictureWidth, int pictureHeight, int deviceWidth,
                      int deviceHeight, int x, int y, int& px, int& py);

} // namespace vimbra::engine
