// Examining the picture in the main window: the "Изображение" popup's commands, the zoom by
// wheel and keys, the pan by dragging, the scale label, the modes kept in the settings file,
// and the adjustments set in the libraries. The picture's mouse input reaches the main window
// itself, since the video window is transparent to hits; the library draws the zoomed view.
#include "app/VimbraDlg.h"

#include "res/Texts.h"

#include <cmath>

namespace {

constexpr const char* kViewSection = "view";
constexpr const char* kZoomKey = "zoom";
constexpr const char* kZoomSmooth = "smooth";
constexpr const char* kDeinterlaceKey = "deinterlace";
constexpr const char* kDeinterlaceOff = "off";

} // namespace

void CVimbraDlg::ReadViewOptions() {
    const COptions& options = m_Options.Get();
    const std::string* pZoom = options.FindValue(kViewSection, kZoomKey);
    m_Zoom.SetMode(pZoom != nullptr && *pZoom == kZoomSmooth ? ZoomMode::Smooth : ZoomMode::Exact,
                   0, 0);
    const std::string* pDeinterlace = options.FindValue(kViewSection, kDeinterlaceKey);
    m_bDeinterlace = !(pDeinterlace != nullptr && *pDeinterlace == kDeinterlaceOff);
    // The libraries deinterlace unless told otherwise, and keep what they are told.
    if (!m_bDeinterlace)
        for (const OptionalEntryPoints& entries : m_OptionalEntries)
            SetLibraryDeinterlace(entries, FALSE);
}

void CVimbraDlg::StartExamining() {
    m_Zoom.SetPicture(m_bOpenInfo ? m_OpenInfo.nWidth : 0, m_bOpenInfo ? m_OpenInfo.nHeight : 0);
    m_bPanning = FALSE;
    m_nWheelRest = 0;
    ShowScale();
}

void CVimbraDlg::StopExamining() {
    if (m_bPanning && GetCapture() == this)
        ReleaseCapture();
    m_bPanning = FALSE;
    m_Zoom.SetPicture(0, 0);
    m_ScaleLabel.SetText("", TRUE);
    ShowReadout("", CPoint());
}

CSize CVimbraDlg::VideoClientSize() const {
    CRect rc;
    if (::IsWindow(m_Video.GetSafeHwnd()))
        m_Video.GetClientRect(&rc);
    return CSize(rc.Width(), rc.Height());
}

void CVimbraDlg::ApplyZoom() {
    if (m_nState == STATE_CLOSED || m_pDecoder == nullptr)
        return;
    const CSize size = VideoClientSize();
    ZoomViewBlock block = m_Zoom.ViewBlock(size.cx, size.cy);
    CallEntry(*m_pDecoder, &DecoderLibrary::DLL_Zoom, block);
    ShowScale();
    UpdateReadoutAtPointer();
}

BOOL CVimbraDlg::IsAdjusted() const {
    for (int iValue : m_aiAdjust)
        if (iValue != 0)
            return TRUE;
    return FALSE;
}

BOOL CVimbraDlg::IsShownDeinterlaced() const {
    if (m_nState == STATE_CLOSED || !m_bDeinterlace || !m_bOpenInfo ||
        (m_OpenInfo.fFlags & MEDIA_INFO_INTERLACED) == 0)
        return FALSE;
    const OptionalEntryPoints* pEntries = OptionalEntriesOf(m_pDecoder);
    return pEntries != nullptr && pEntries->DLL_SetDeinterlace != nullptr;
}

// The scale first, then the marks of what is not the recording's own picture; empty while
// the view is the recording's own, whole.
void CVimbraDlg::ShowScale() {
    CString stText;
    if (m_nState != STATE_CLOSED) {
        const CSize size = VideoClientSize();
        const double dScale = m_Zoom.ScaleFor(size.cx, size.cy);
        if (dScale > 0)
            stText.Format(ResText(IDS_SCALE_PERCENT), static_cast<int>(std::lround(dScale * 100)));
        auto mark = [&](UINT nID) {
            if (!stText.IsEmpty())
                stText += " ";
            stText += ResText(nID);
        };
        if (IsAdjusted())
            mark(IDS_MARK_ADJUSTED);
        if (IsShownDeinterlaced())
            mark(IDS_MARK_DEINTERLACED);
    }
    if (stText != m_ScaleLabel.GetText())
        m_ScaleLabel.SetText(stText, TRUE);
}

void CVimbraDlg::SetAdjustments(const int aiValues[4]) {
    for (int i = 0; i < 4; ++i)
        m_aiAdjust[i] = aiValues[i];
    VideoParaGammaBlock block{};
    block.tag = {0, DECODER_VIDEO_PARA_GAMMA};
    block.iBrightness = m_aiAdjust[0];
    block.iContrast = m_aiAdjust[1];
    block.iSaturation = m_aiAdjust[2];
    block.iGamma = m_aiAdjust[3];
    // Kept by each library across files: every loaded one is told, open file or not.
    for (INT_PTR i = 0; i < m_Decoders.GetSize(); ++i) {
        VideoParaGammaBlock copy = block;
        CallEntry(*static_cast<DecoderLibrary*>(m_Decoders[i]), &DecoderLibrary::DLL_SetVideoPara,
                  copy);
    }
    ShowScale();
}

void CVimbraDlg::OnImageZoomIn() {
    const CSize size = VideoClientSize();
    if (m_nState != STATE_CLOSED && m_Zoom.ZoomIn(size.cx, size.cy, {size.cx / 2.0, size.cy / 2.0}))
        ApplyZoom();
}

void CVimbraDlg::OnImageZoomOut() {
    const CSize size = VideoClientSize();
    if (m_nState != STATE_CLOSED &&
        m_Zoom.ZoomOut(size.cx, size.cy, {size.cx / 2.0, size.cy / 2.0}))
        ApplyZoom();
}

void CVimbraDlg::OnImageZoomWhole() {
    if (m_nState == STATE_CLOSED || !m_Zoom.IsZoomed())
        return;
    m_Zoom.Reset();
    ApplyZoom();
}

void CVimbraDlg::OnImageZoomExact() {
    SetZoomMode(ZoomMode::Exact);
}

void CVimbraDlg::OnImageZoomSmooth() {
    SetZoomMode(ZoomMode::Smooth);
}

void CVimbraDlg::SetZoomMode(ZoomMode mode) {
    if (m_Zoom.GetMode() == mode)
        return;
    const CSize size = VideoClientSize();
    const BOOL bZoomed = m_Zoom.IsZoomed();
    m_Zoom.SetMode(mode, size.cx, size.cy);
    m_Options.SetValue(kViewSection, kZoomKey, mode == ZoomMode::Smooth ? kZoomSmooth : "");
    if (bZoomed)
        ApplyZoom();
}

void CVimbraDlg::OnImageAdjust() {
    if (m_nState != STATE_CLOSED)
        m_AdjustDlg.Open();
}

void CVimbraDlg::OnImageDeinterlace() {
    m_bDeinterlace = !m_bDeinterlace;
    m_Options.SetValue(kViewSection, kDeinterlaceKey, m_bDeinterlace ? "" : kDeinterlaceOff);
    for (const OptionalEntryPoints& entries : m_OptionalEntries)
        SetLibraryDeinterlace(entries, m_bDeinterlace);
    ShowScale();
}

void CVimbraDlg::OnImageNextFrame() {
    OnStepForward();
}

void CVimbraDlg::OnImagePrevFrame() {
    if (m_nState != STATE_PLAYING && m_nState != STATE_PAUSED)
        return;
    if (m_nState == STATE_PLAYING)
        DoPause();
    DoStepToPrevious();
}

// One picture back through the library's own step; at the first picture it stays.
void CVimbraDlg::DoStepToPrevious() {
    if (m_pDecoder->StepBack == nullptr)
        return;
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::StepBack, block);
    const int32_t iMs = CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetPlayedFileTime, block);
    m_Slider.SetPos(iMs / 1000);
    ShowTime(iMs / 1000);
    ShowRecordingClock(iMs);
}

bool CVimbraDlg::VideoPointOf(CPoint ptMain, ZoomPoint& ptVideo) const {
    CPoint pt = ptMain;
    ClientToScreen(&pt);
    m_Video.ScreenToClient(&pt);
    const CSize size = VideoClientSize();
    if (pt.x < 0 || pt.y < 0 || pt.x >= size.cx || pt.y >= size.cy)
        return false;
    // The pixel's centre.
    ptVideo = {pt.x + 0.5, pt.y + 0.5};
    return true;
}

// The wheel's point is on the screen.
BOOL CVimbraDlg::OnMouseWheel(UINT, short zDelta, CPoint pt) {
    if (m_nState == STATE_CLOSED || !m_Zoom.CanZoom())
        return FALSE;
    ScreenToClient(&pt);
    ZoomPoint ptVideo;
    if (!VideoPointOf(pt, ptVideo))
        return FALSE;
    // Finer wheels than one notch a step add up to one.
    m_nWheelRest += zDelta;
    const CSize size = VideoClientSize();
    BOOL bChanged = FALSE;
    for (; m_nWheelRest >= WHEEL_DELTA; m_nWheelRest -= WHEEL_DELTA)
        bChanged |= m_Zoom.ZoomIn(size.cx, size.cy, ptVideo);
    for (; m_nWheelRest <= -WHEEL_DELTA; m_nWheelRest += WHEEL_DELTA)
        bChanged |= m_Zoom.ZoomOut(size.cx, size.cy, ptVideo);
    if (bChanged)
        ApplyZoom();
    return TRUE;
}

void CVimbraDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    ZoomPoint ptVideo;
    if (m_nState != STATE_CLOSED && m_Zoom.IsZoomed() && VideoPointOf(point, ptVideo)) {
        m_bPanning = TRUE;
        m_ptPanStart = point;
        m_Zoom.BeginPan();
        SetCapture();
        return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CVimbraDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bPanning) {
        m_bPanning = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
        return;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CVimbraDlg::OnCaptureChanged(CWnd* pWnd) {
    m_bPanning = FALSE;
    CDialog::OnCaptureChanged(pWnd);
}

// Called by the main window's mouse handler for every move over its client area.
void CVimbraDlg::TrackPicturePointer(CPoint point) {
    const CSize size = VideoClientSize();
    if (m_bPanning &&
        m_Zoom.PanBy(size.cx, size.cy, point.x - m_ptPanStart.x, point.y - m_ptPanStart.y))
        ApplyZoom();
    else
        UpdateReadout(point);
}

// The modes and the deinterlacing choice hold with no file open; the rest needs one.
void CVimbraDlg::InitImageMenu(CMenu* pPopupMenu) {
    const bool bOpen = m_nState != STATE_CLOSED;
    // Zooming needs the picture's size, which only a library with the optional question tells.
    const bool bZoom = bOpen && m_Zoom.CanZoom();
    for (UINT nID : {ID_IMAGE_ZOOM_IN, ID_IMAGE_ZOOM_OUT, ID_IMAGE_ZOOM_WHOLE})
        pPopupMenu->EnableMenuItem(nID, MF_BYCOMMAND | (bZoom ? MF_ENABLED : MF_GRAYED));
    for (UINT nID : {ID_IMAGE_ADJUST, ID_IMAGE_NEXT_FRAME, ID_IMAGE_PREV_FRAME})
        pPopupMenu->EnableMenuItem(nID, MF_BYCOMMAND | (bOpen ? MF_ENABLED : MF_GRAYED));
    const bool bExact = m_Zoom.GetMode() == ZoomMode::Exact;
    pPopupMenu->CheckMenuItem(ID_IMAGE_ZOOM_EXACT, MF_BYCOMMAND | (bExact ? MF_CHECKED : 0));
    pPopupMenu->CheckMenuItem(ID_IMAGE_ZOOM_SMOOTH, MF_BYCOMMAND | (bExact ? 0 : MF_CHECKED));
    pPopupMenu->CheckMenuItem(ID_IMAGE_DEINTERLACE,
                              MF_BYCOMMAND | (m_bDeinterlace ? MF_CHECKED : MF_UNCHECKED));
    pPopupMenu->CheckMenuItem(ID_IMAGE_ADJUST,
                              MF_BYCOMMAND | (IsAdjusted() ? MF_CHECKED : MF_UNCHECKED));
}
