// The main window's arrangement: the pane band (picture, splitter bar, playlist pane) over the
// slider, the button bar and the status strip, all placed from the client area's size. The
// playlist pane's width lives only in its window rectangle, which the splitter changes and
// every layout reads back.
#include "app/VimbraDlg.h"

#include <algorithm>

namespace {

constexpr int kMargin = 3;         // around the pane band
constexpr int kBandBottomGap = 76; // from the band's bottom edge to the client's bottom
constexpr int kBarWidth = 276;     // the button bar
constexpr int kBarHeight = 36;
constexpr int kBarFromBottom = 54;
constexpr int kSliderHeight = 22;
constexpr int kSliderFromBottom = 70;
constexpr int kSplitterWidth = 2;
constexpr int kPaneSpare = 100; // the pane takes at most the width less this
constexpr int kLabelTop = 16;   // from the bottom, the status labels' top edge
constexpr int kLabelBottom = 1;
constexpr int kClockGap = 6;                // the clock label's distance from its neighbours
constexpr int kClockLeft = 100 + kClockGap; // after the state label's right edge
constexpr int kClockWidth = 170;            // "20.12.2026 14:32:05.120 (испр.)"

bool Exists(const CWnd& wnd) {
    return ::IsWindow(wnd.GetSafeHwnd()) != FALSE;
}

} // namespace

void CVimbraDlg::LayoutControls() {
    // Size changes during the initialisation (the stored rectangle, the maximising) come
    // before the button bar; the initialisation lays out once it exists.
    if (!Exists(m_ToolBar))
        return;
    // A minimised window's client area is empty on some systems: laid out, the playlist pane
    // would be squeezed to nothing, and as its width is read back from its window, it would
    // stay that narrow once the window is restored. Restoring lays out again.
    if (IsIconic())
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;
    const int W = rcClient.Width();
    const int H = rcClient.Height();
    const int nBandHeight = H - kBandBottomGap;

    m_ToolBar.MoveWindow(0, H - kBarFromBottom, kBarWidth, kBarHeight, TRUE);
    // The slider's lowest rows lie under the button bar's top; both are exactly these.
    m_Slider.MoveWindow(0, H - kSliderFromBottom, W, kSliderHeight, TRUE);

    if (!m_PlayList.m_bShowPlayList) {
        // The hidden pane and bar keep their last places.
        m_Video.MoveWindow(kMargin, kMargin, W - 2 * kMargin, nBandHeight, TRUE);
    } else {
        int w = 0;
        if (Exists(m_PlayList)) {
            CRect rcPane;
            m_PlayList.GetWindowRect(&rcPane);
            w = rcPane.Width();
        }
        // No lower limit: a cut width stays cut when the window grows again.
        if (w > W - kPaneSpare)
            w = W - kPaneSpare;
        if (Exists(m_PlayList))
            m_PlayList.MoveWindow(W - w - 2 * kMargin, kMargin, w, nBandHeight, TRUE);
        if (Exists(m_XSplitter))
            m_XSplitter.MoveWindow(W - w - 3 * kMargin, kMargin, kSplitterWidth, nBandHeight, TRUE);
        m_Video.MoveWindow(kMargin, kMargin, W - w - 4 * kMargin, nBandHeight, TRUE);
    }

    m_TimeLabel.SetBounds(CRect(W - 95, H - kLabelTop, W - kMargin, H - kLabelBottom), FALSE);
    m_StateLabel.SetBounds(CRect(kMargin, H - kLabelTop, 100, H - kLabelBottom), FALSE);
    m_SpeedLabel.SetBounds(CRect(W - 120, H - kLabelTop, W - 100, H - kLabelBottom), FALSE);
    // The recording's clock takes the left of the space between the state and the speed,
    // leaving the rest to the right for a later label; it never reaches into the speed's.
    const int nClockRight = std::min(kClockLeft + kClockWidth, W - 120 - kClockGap);
    m_ClockLabel.SetBounds(
        CRect(kClockLeft, H - kLabelTop, std::max(kClockLeft, nClockRight), H - kLabelBottom),
        FALSE);
    PlaceClockTip();
    // The scale label takes the rest of that space; a window grown past the zoom's scale
    // raises it to the fitted one.
    const int nScaleLeft = m_ClockLabel.GetBounds().right + kClockGap;
    m_ScaleLabel.SetBounds(CRect(nScaleLeft, H - kLabelTop,
                                 std::max(nScaleLeft, W - 120 - kClockGap), H - kLabelBottom),
                           FALSE);
    ShowScale();

    // The next paint fills the status strip and draws the labels in their new places.
    Invalidate(FALSE);
}

void CVimbraDlg::OnViewPlayList() {
    if (m_PlayList.m_bShowPlayList) {
        m_PlayList.ShowWindow(SW_HIDE);
        if (Exists(m_XSplitter))
            m_XSplitter.ShowWindow(SW_HIDE);
    } else {
        // A pane wider than the window now allows is cut before it shows; the layout below
        // gives it its place.
        CRect rcClient, rcPane;
        GetClientRect(&rcClient);
        m_PlayList.GetWindowRect(&rcPane);
        if (rcPane.Width() > rcClient.Width() - kPaneSpare)
            m_PlayList.MoveWindow(0, 0, rcClient.Width() - kPaneSpare, 0, TRUE);
        m_PlayList.ShowWindow(SW_SHOW);
        if (Exists(m_XSplitter))
            m_XSplitter.ShowWindow(SW_SHOW);
    }
    m_PlayList.m_bShowPlayList = !m_PlayList.m_bShowPlayList;
    LayoutControls();
}

void CVimbraDlg::OnView3x4() {
    m_Video.m_b3x4 = !m_Video.m_b3x4;
    // The frame is calculated again: the video window's client area becomes the picture
    // rectangle, or the whole window, without moving it.
    m_Video.SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    ShowScale();
}

// The popups are told apart by their place in the menu bar; the items by command.
void CVimbraDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CDialog::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (nIndex == 0) {
        pPopupMenu->EnableMenuItem(ID_FILE_CLOSE_MEDIA,
                                   MF_BYCOMMAND |
                                       (m_nState == STATE_CLOSED ? MF_GRAYED : MF_ENABLED));
    } else if (nIndex == 1) {
        pPopupMenu->CheckMenuItem(ID_VIEW_PLAYLIST,
                                  MF_BYCOMMAND |
                                      (m_PlayList.m_bShowPlayList ? MF_CHECKED : MF_UNCHECKED));
        pPopupMenu->CheckMenuItem(ID_VIEW_3X4,
                                  MF_BYCOMMAND | (m_Video.m_b3x4 ? MF_CHECKED : MF_UNCHECKED));
    } else {
        // Known by its item rather than its index: the popups before it are not all of the
        // specified menu.
        CString stItem;
        if (pPopupMenu->GetMenuString(ID_RECORDING_GOTO, stItem, MF_BYCOMMAND) > 0)
            InitRecordingMenu(*pPopupMenu);
        else if (pPopupMenu->GetMenuString(ID_IMAGE_ZOOM_IN, stItem, MF_BYCOMMAND) > 0)
            InitImageMenu(pPopupMenu);
    }
}
