// Draws the zoomed view for the presentation thread (ViewGeometry.h gives the mapping).
// Exact: the recording pixels by the capture's conversion (captureRgb), so that each block
// has the colour CaptureBitmap writes for that pixel, replicated into whole blocks with a
// thin grid from 8 on; the conversion of the shown picture is kept while it stays shown.
// Smooth: the even-aligned region around the crop scaled bilinearly by the Scaler (4:2:0
// chroma stays on its pixels) and the window's part of it copied out.
#pragma once

#include "Picture.h"
#include "ViewGeometry.h"

#include <vector>

namespace vimbra::engine {

class ZoomPainter {
public:
    // Draws picture through g into out, top-down BGRA of width x height device pixels.
    bool draw(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust,
              Scaler& scaler, int width, int height, std::vector<uint8_t>& out);
    // Lets the kept conversion go (the view is not zoomed): it holds the picture's size.
    void release();

private:
    bool exact(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust, int width,
               int height, std::vector<uint8_t>& out);
    bool smooth(const AVFrame* picture, const ViewGeometry& g, const VideoAdjust& adjust,
                Scaler& scaler, int width, int height, std::vector<uint8_t>& out);
    // The picture (adjusted) by the capture's conversion, kept for the next draw of it.
    const AVFrame* converted(const AVFrame* picture, const VideoAdjust& adjust);

    FramePtr m_source; // a reference to the picture m_rgb was made of, so it stays that one
    VideoAdjust m_adjust;
    FramePtr m_rgb;
    AdjustTables m_tables;
    std::vector<int> m_columns; // the recording column under each device column
    std::vector<uint8_t> m_gridColumn;
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_big; // smooth: the scaled region
};

} // namespace vimbra::engine
