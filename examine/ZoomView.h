// The zoomed view's arithmetic: which part of the recording the video window shows, at which
// scale k (window pixels per recording pixel), and where a window point falls in the
// recording. Pure arithmetic on sizes and points, kept by the main window (examine/
// ExamineWindow.cpp), which turns its state into DLL_Zoom's view block after each change.
//
// The whole picture (k 0) is stretched to the window as ever. Zoomed, recording pixels are
// square and the crop has the window's proportion: k is never below the fitted scale
// max(window width / picture width, window height / picture height), so the crop never
// reaches past the picture, and at most kMaxScale. Exact mode steps through whole scales,
// smooth mode by factors of 1.25 from the fitted scale.
#pragma once

#include "DecoderBlocks.h"

#include <optional>
#include <vector>

enum class ZoomMode { Exact, Smooth };

struct ZoomPoint {
    double x = 0;
    double y = 0;
};

class CZoomView {
public:
    static constexpr double kMaxScale = 32;
    static constexpr double kSmoothStep = 1.25;

    // A new recording's picture size (its pixels): the whole picture again. Without a size
    // (0 or less) nothing can be zoomed.
    void SetPicture(int nWidth, int nHeight);
    // The whole picture again, the picture kept.
    void Reset() { m_dScale = 0; }
    // Exact snaps a zoomed view to the nearest whole scale not below the fitted one (or the
    // whole picture where none is); smooth keeps the scale.
    void SetMode(ZoomMode mode, int cxWindow, int cyWindow);

    ZoomMode GetMode() const { return m_mode; }
    bool CanZoom() const { return m_nWidth > 0 && m_nHeight > 0; }
    bool IsZoomed() const { return m_dScale > 0; }
    // The scale a window of this size shows: 0 for the whole picture; never below the fitted
    // scale, which a window grown since the last step may have raised.
    double ScaleFor(int cxWindow, int cyWindow) const;
    double FittedScale(int cxWindow, int cyWindow) const;
    // The recording point shown at the window's centre (its pixel centres at .5).
    ZoomPoint GetCentre() const { return m_centre; }

    // One step in or out, keeping the recording point under the window point ptAnchor where
    // the pan's bounds allow. False when nothing changed (at the largest scale, or already
    // whole, or no picture).
    bool ZoomIn(int cxWindow, int cyWindow, ZoomPoint ptAnchor);
    bool ZoomOut(int cxWindow, int cyWindow, ZoomPoint ptAnchor);

    // A drag from its start: the picture follows the pointer in whole recording pixels, from
    // where it was when the drag began, never past the picture's edges. False when the view
    // did not move.
    void BeginPan() { m_panStart = m_centre; }
    bool PanBy(int cxWindow, int cyWindow, int dxWindow, int dyWindow);

    // The recording point under a window point (client coordinates of the video window, a
    // pixel's centre at +.5), whole or zoomed; none outside the window or without a picture.
    std::optional<ZoomPoint> RecordingPointAt(int cxWindow, int cyWindow, ZoomPoint ptWindow) const;

    // DLL_Zoom's view block for a window of this size: the mode, scale and centre, and the
    // crop they make there in whole recording pixels (empty for the whole picture).
    ZoomViewBlock ViewBlock(int cxWindow, int cyWindow) const;

    // The zoomed scales the mode steps through in a window of this size, smallest first.
    std::vector<double> Levels(int cxWindow, int cyWindow) const;

private:
    void ClampCentre(int cxWindow, int cyWindow, double dScale);
    // Moves the centre so that block edges fall on whole window pixels.
    void AlignCentre(int cxWindow, int cyWindow, double dScale);
    bool SetScale(int cxWindow, int cyWindow, double dScale, ZoomPoint ptAnchor);

    int m_nWidth = 0;
    int m_nHeight = 0;
    ZoomMode m_mode = ZoomMode::Exact;
    double m_dScale = 0; // 0 the whole picture
    ZoomPoint m_centre;
    ZoomPoint m_panStart;
};
