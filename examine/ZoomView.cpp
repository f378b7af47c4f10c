/*
 * Holds a zoom as a scale and a centre in recording pixels, and recomputes the rest from the
 * window size passed to each call. ZoomIn, ZoomOut and SetMode pick a scale from Levels and go
 * through SetScale, which places the centre, clamps it to the picture and then aligns it; PanBy
 * ends with the same two steps. ViewBlock turns the result into the crop. A stored scale of 0
 * means the whole picture, whatever the centre holds.
 */
#include "examine/ZoomView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The exact mode's scales: each recording pixel an n x n block, the grid's steps even.
constexpr double kExactLevels[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// Scales that differ by less than this are one: repeated steps of 1.25 must not drift a
// level away.
constexpr double kSameScale = 1e-9;

// The smooth mode's scales: steps of 1.25 from the fitted scale, and the largest.
std::vector<double> SmoothLevels(double dFitted) {
    // From a fitted scale of 20 this gives 25, 31.25 and 32. From 25.6 the next step is already
    // 32, and the tolerance keeps it from being listed twice.
    std::vector<double> levels;
    for (double dLevel = dFitted * CZoomView::kSmoothStep;
         dLevel < CZoomView::kMaxScale * (1 - kSameScale); dLevel *= CZoomView::kSmoothStep)
        levels.push_back(dLevel);
    levels.push_back(CZoomView::kMaxScale);
    return levels;
}

// The fitted scale itself is left out: a fitted 2 starts the list at 3, a fitted 1.5 at 2.
std::vector<double> ExactLevels(double dFitted) {
    std::vector<double> levels;
    for (double dLevel : kExactLevels)
        if (dLevel > dFitted * (1 + kSameScale))
            levels.push_back(dLevel);
    return levels;
}

} // namespace

std::vector<double> CZoomView::Levels(int cxWindow, int cyWindow) const {
    const double dFitted = FittedScale(cxWindow, cyWindow);
    // Zero means no picture or an empty window; from kMaxScale up there is no larger scale to step
    // to. The empty list makes ZoomIn return false.
    if (dFitted <= 0 || dFitted >= kMaxScale)
        return {};
    return m_mode == ZoomMode::Exact ? ExactLevels(dFitted) : SmoothLevels(dFitted);
}

// The mode outlives a change of picture; scale, centre and pan start do not.
void CZoomView::SetPicture(int nWidth, int nHeight) {
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    m_dScale = 0;
    m_centre = {m_nWidth / 2.0, m_nHeight / 2.0};
    m_panStart = m_centre;
}

double CZoomView::FittedScale(int cxWindow, int cyWindow) const {
    if (!CanZoom() || cxWindow <= 0 || cyWindow <= 0)
        return 0;
    // A 1920 x 1080 picture in a 960 x 720 window gives 0.5 and 0.667. The larger is taken, so the
    // crop is 1440 x 1080; 0.5 would need 1440 rows.
    return std::max(static_cast<double>(cxWindow) / m_nWidth,
                    static_cast<double>(cyWindow) / m_nHeight);
}

double CZoomView::ScaleFor(int cxWindow, int cyWindow) const {
    if (!IsZoomed())
        return 0;
    // m_dScale is not overwritten, so the chosen scale comes back when the window shrinks again.
    return std::max(m_dScale, FittedScale(cxWindow, cyWindow));
}

void CZoomView::SetMode(ZoomMode mode, int cxWindow, int cyWindow) {
    // Set first, because Levels and AlignCentre below read m_mode.
    m_mode = mode;
    if (mode != ZoomMode::Exact || !IsZoomed())
        return;
    const double dScale = ScaleFor(cxWindow, cyWindow);
    double dBest = 0;
    // The levels rise and the comparison is strict, so a tie goes to the smaller: 10, midway
    // between 8 and 12, becomes 8.
    for (double dLevel : Levels(cxWindow, cyWindow))
        if (dBest == 0 || std::abs(dLevel - dScale) < std::abs(dBest - dScale))
            dBest = dLevel;
    if (dBest == 0) {
        Reset();
        return;
    }
    SetScale(cxWindow, cyWindow, dBest, {cxWindow / 2.0, cyWindow / 2.0});
}

bool CZoomView::ZoomIn(int cxWindow, int cyWindow, ZoomPoint ptAnchor) {
    // Zero for the whole picture, so the first step in takes the smallest level.
    const double dScale = ScaleFor(cxWindow, cyWindow);
    for (double dLevel : Levels(cxWindow, cyWindow))
        if (dLevel > dScale * (1 + kSameScale))
            return SetScale(cxWindow, cyWindow, dLevel, ptAnchor);
    return false;
}

bool CZoomView::ZoomOut(int cxWindow, int cyWindow, ZoomPoint ptAnchor) {
    if (!IsZoomed())
        return false;
    const double dScale = ScaleFor(cxWindow, cyWindow);
    double dNext = 0;
    // The last level below the current scale wins, as the list is in rising order; with none
    // below, the view returns to the whole picture.
    for (double dLevel : Levels(cxWindow, cyWindow))
        if (dLevel < dScale * (1 - kSameScale))
            dNext = dLevel;
    if (dNext <= 0) {
        Reset();
        return true;
    }
    return SetScale(cxWindow, cyWindow, dNext, ptAnchor);
}

bool CZoomView::SetScale(int cxWindow, int cyWindow, double dScale, ZoomPoint ptAnchor) {
    const ZoomPoint centreBefore = m_centre;
    const double dBefore = m_dScale;
    // Outside the window the anchor still names a recording point: the arithmetic holds.
    ZoomPoint ptUnder;
    if (IsZoomed()) {
        // The old scale must be read before m_dScale changes, since ScaleFor depends on it.
        const double dOld = ScaleFor(cxWindow, cyWindow);
        ptUnder = {m_centre.x + (ptAnchor.x - cxWindow / 2.0) / dOld,
                   m_centre.y + (ptAnchor.y - cyWindow / 2.0) / dOld};
    } else {
        // The whole picture is stretched separately in each direction, so the anchor is mapped by
        // proportion, not by one scale. The window sizes are not zero here: Levels gives no scale
        // for an empty window.
        ptUnder = {ptAnchor.x * m_nWidth / cxWindow, ptAnchor.y * m_nHeight / cyWindow};
    }
    m_dScale = dScale;
    // Solves for the centre that puts ptUnder back under the anchor. With a window 500 wide,
    // centre 500 and anchor 400, going from scale 2 to 4 gives ptUnder 575 and centre 575 - 150 /
    // 4 = 537.5.
    m_centre = {ptUnder.x - (ptAnchor.x - cxWindow / 2.0) / dScale,
                ptUnder.y - (ptAnchor.y - cyWindow / 2.0) / dScale};
    ClampCentre(cxWindow, cyWindow, dScale);
    AlignCentre(cxWindow, cyWindow, dScale);
    // Compared after clamping and aligning, so a move undone by the bounds does not count as a
    // change.
    return dBefore != m_dScale || centreBefore.x != m_centre.x || centreBefore.y != m_centre.y;
}

bool CZoomView::PanBy(int cxWindow, int cyWindow, int dxWindow, int dyWindow) {
    const double dScale = ScaleFor(cxWindow, cyWindow);
    if (dScale <= 0)
        return false;
    const ZoomPoint before = m_centre;
    // Dragging right brings the picture's left part into view: the centre moves left.
    m_centre = {m_panStart.x - std::trunc(dxWindow / dScale),
                m_panStart.y - std::trunc(dyWindow / dScale)};
    ClampCentre(cxWindow, cyWindow, dScale);
    AlignCentre(cxWindow, cyWindow, dScale);
    return before.x != m_centre.x || before.y != m_centre.y;
}

void CZoomView::ClampCentre(int cxWindow, int cyWindow, double dScale) {
    const double dHalfW = cxWindow / (2 * dScale);
    const double dHalfH = cyWindow / (2 * dScale);
    // At the fitted scale both bounds meet, and rounding could put the upper one just below the
    // lower, which std::clamp does not allow; the inner max prevents that.
    m_centre.x = std::clamp(m_centre.x, dHalfW, std::max(dHalfW, m_nWidth - dHalfW));
    m_centre.y = std::clamp(m_centre.y, dHalfH, std::max(dHalfH, m_nHeight - dHalfH));
}

// With a whole scale the picture's left edge lies at cx / 2 - centre x k: made a whole
// window pixel, every block is exactly k pixels wide. The bounds are whole pixels there too,
// so the aligned centre stays inside them.
void CZoomView::AlignCentre(int cxWindow, int cyWindow, double dScale) {
    // A fitted scale raised by a larger window can be fractional even in exact mode; no alignment
    // is done then.
    if (m_mode != ZoomMode::Exact || dScale != std::floor(dScale))
        return;
    // With a window 501 wide, scale 2 and centre 300.1, the left edge at -349.7 rounds to -350 and
    // the centre becomes 300.25.
    const double dLeft = std::round(cxWindow / 2.0 - m_centre.x * dScale);
    const double dTop = std::round(cyWindow / 2.0 - m_centre.y * dScale);
    m_centre = {(cxWindow / 2.0 - dLeft) / dScale, (cyWindow / 2.0 - dTop) / dScale};
}

std::optional<ZoomPoint> CZoomView::RecordingPointAt(int cxWindow, int cyWindow,
                                                     ZoomPoint ptWindow) const {
    if (!CanZoom() || cxWindow <= 0 || cyWindow <= 0 || ptWindow.x < 0 || ptWindow.y < 0 ||
        ptWindow.x >= cxWindow || ptWindow.y >= cyWindow)
        return std::nullopt;
    if (!IsZoomed())
        return ZoomPoint{ptWindow.x * m_nWidth / cxWindow, ptWindow.y * m_nHeight / cyWindow};
    const double dScale = ScaleFor(cxWindow, cyWindow);
    const ZoomPoint pt{m_centre.x + (ptWindow.x - cxWindow / 2.0) / dScale,
                       m_centre.y + (ptWindow.y - cyWindow / 2.0) / dScale};
    if (pt.x < 0 || pt.y < 0 || pt.x >= m_nWidth || pt.y >= m_nHeight)
        return std::nullopt;
    return pt;
}

ZoomViewBlock CZoomView::ViewBlock(int cxWindow, int cyWindow) const {
    ZoomViewBlock block{};
    block.tag = {0, DECODER_ZOOM_VIEW};
    block.nMode = m_mode == ZoomMode::Exact ? DECODER_ZOOM_EXACT : DECODER_ZOOM_SMOOTH;
    block.fCentreX = static_cast<float>(m_centre.x);
    block.fCentreY = static_cast<float>(m_centre.y);
    const double dScale = ScaleFor(cxWindow, cyWindow);
    block.fScale = static_cast<float>(dScale);
    // The whole picture leaves rcSource at the zeros set by the initializer, and the division
    // below needs a scale above 0.
    if (dScale <= 0)
        return block;
    const double dHalfW = cxWindow / (2 * dScale);
    const double dHalfH = cyWindow / (2 * dScale);
    // Edges round outwards so that partly visible pixels are included: centre 300.25 with half
    // width 125.25 gives 175 to 426. The 1e-6 stops a rounding error from adding a pixel, as when
    // 100 comes out as 99.9999999.
    block.rcSource.left = std::max(0, static_cast<int>(std::floor(m_centre.x - dHalfW + 1e-6)));
    block.rcSource.top = std::max(0, static_cast<int>(std::floor(m_centre.y - dHalfH + 1e-6)));
    block.rcSource.right =
        std::min(m_nWidth, static_cast<int>(std::ceil(m_centre.x + dHalfW - 1e-6)));
    block.rcSource.bottom =
        std::min(m_nHeight, static_cast<int>(std::ceil(m_centre.y + dHalfH - 1e-6)));
    return block;
}
