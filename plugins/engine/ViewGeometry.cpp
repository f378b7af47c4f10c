#include "ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace vimbra::engine {

ViewGeometry viewGeometry(const ZoomView& zoom, const Crop& crop, int pw, int ph, int dw, int dh,
                          int ratio) {
    ViewGeometry g;
    g.ratio = std::max(1, ratio);
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0)
        return g;
    if (!zoom.active()) {
        // Stretched: the whole picture, or the specified crop clamped inside it.
        double l = 0, t = 0, r = pw, b = ph;
        if (!crop.empty()) {
            l = std::clamp(crop.left, 0, pw - 1);
            t = std::clamp(crop.top, 0, ph - 1);
            r = std::clamp(crop.right, int(l) + 1, pw);
            b = std::clamp(crop.bottom, int(t) + 1, ph);
        }
        g.originX = l;
        g.originY = t;
        g.stepX = (r - l) / dw;
        g.stepY = (b - t) / dh;
        return g;
    }
    g.zoomed = true;
    const double w = double(dw) / g.ratio, h = double(dh) / g.ratio;
    // Never below the fitted scale, at which the crop just fills the window in one
    // direction: a window grown since the call keeps showing no border. Exact keeps whole
    // blocks.
    double k = std::clamp(zoom.scale, std::max(w / pw, h / ph), kMaxZoomScale);
    g.exact = zoom.mode == ZoomMode::Exact;
    if (g.exact)
        k = std::ceil(k - 1e-9);
    g.scale = k;
    // The crop, with the window's proportion, and its centre kept inside the picture.
    const double cw = w / k, ch = h / k;
    auto clampCentre = [](double c, double half, int size) {
        if (!std::isfinite(c))
            c = size / 2.0;
        return std::clamp(c, half, std::max(half, size - half));
    };
    const double left = clampCentre(zoom.centreX, cw / 2, pw) - cw / 2;
    const double top = clampCentre(zoom.centreY, ch / 2, ph) - ch / 2;
    if (g.exact) {
        const long long kk = (long long)k;
        g.block = int(kk) * g.ratio;
        // Whole window pixels, so that a window pixel never straddles two blocks.
        auto offset = [&](double edge, double span, int size) {
            long long o = std::llround(edge * k);
            return std::clamp<long long>(o, 0, std::max<long long>(0, size * kk - (long long)span));
        };
        g.offsetX = offset(left, w, pw) * g.ratio;
        g.offsetY = offset(top, h, ph) * g.ratio;
        g.grid = k >= 8;
        g.originX = double(g.offsetX) / g.block;
        g.originY = double(g.offsetY) / g.block;
        g.stepX = g.stepY = 1.0 / g.block;
        return g;
    }
    g.originX = left;
    g.originY = top;
    g.stepX = g.stepY = 1.0 / (k * g.ratio);
    return g;
}

bool recordingPixelAt(const ViewGeometry& g, int pw, int ph, int dw, int dh, int x, int y, int& px,
                      int& py) {
    if (pw <= 0 || ph <= 0 || g.stepX <= 0 || g.stepY <= 0)
        return false;
    const long long dx = (long long)x * g.ratio, dy = (long long)y * g.ratio;
    if (x < 0 || y < 0 || dx >= dw || dy >= dh)
        return false;
    if (g.exact) {
        px = int((g.offsetX + dx) / g.block);
        py = int((g.offsetY + dy) / g.block);
    } else {
        // The middle of the window pixel, as the scaler samples it.
        px = int(std::floor(g.originX + (double(dx) + g.ratio / 2.0) * g.stepX));
        py = int(std::floor(g.originY + (double(dy) + g.ratio / 2.0) * g.stepY));
    }
    px = std::clamp(px, 0, pw - 1);
    py = std::clamp(py, 0, ph - 1);
    return true;
}

} // namespace vimbra::engine
