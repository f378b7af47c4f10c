// The button bar: ten image buttons in four groups with their tooltips, and the looks the
// player's state gives them. Also the main window's owner-draw handler, which serves the
// video window: its repaints are the decoder library's to make.
#include "app/VimbraDlg.h"
#include "res/Texts.h"

namespace {

constexpr int kButtonSize = 18;
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

// A button's tooltip is the text under its command (res/Texts.cpp).
struct BarItem {
    UINT nID;   // 0: a separator
    int iImage; // for a separator its width in pixels
};

// In bar order; the sound button's image follows the stored sound setting.
constexpr BarItem kBarItems[] = {
    {ID_BTN_PLAY, 0}, {ID_BTN_PAUSE, 1},      {ID_BTN_STOP, 2},
    {0, 2},           {ID_BTN_SPEED_DOWN, 3}, {ID_BTN_SPEED_UP, 4},
    {0, 4},           {ID_BTN_STEP_BACK, 5},  {ID_BTN_STEP_FORWARD, 6},
    {0, 6},           {ID_BTN_SAVE_FRAME, 7}, {ID_BTN_PRINT_FRAME, 8},
    {0, 8},           {ID_BTN_SOUND, 9},
};

constexpr int kImageSoundOn = 9;
constexpr int kImageSoundOff = 10;

} // namespace

void CVimbraDlg::CreateButtons() {
    // Never docked: the layout moves the bar.
    m_ToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS | CBRS_SIZE_FIXED,
                     AFX_IDW_TOOLBAR);
    m_ToolBar.ModifyStyle(0, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    m_ToolBar.SetBarStyle(m_ToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);

    CToolBarCtrl& bar = m_ToolBar.GetToolBarCtrl();
    bar.SetButtonSize(CSize(kButtonSize, kButtonSize));
    // The image list is owned by this window and kept by the bar alone: destruction fetches
    // it back from there (DeleteButtonImages), so only its handle outlives this wrapper.
    CImageList images;
    images.Create(IDB_BUTTONS, kButtonSize, 0, kMaskColour);
    bar.SetImageList(&images);
    images.Detach();

    for (int i = 0; i < VP_COUNT(kBarItems); ++i) {
        const BarItem& item = kBarItems[i];
        TBBUTTON button{};
        button.idCommand = static_cast<int>(item.nID);
        button.iBitmap = item.iImage;
        button.fsState = 0; // disabled until a file opens
        button.fsStyle = item.nID == 0 ? BTNS_SEP : BTNS_BUTTON;
        if (item.nID == ID_BTN_SOUND)
            button.iBitmap = m_bSound ? kImageSoundOn : kImageSoundOff;
        bar.InsertButton(i, &button);
    }
    if (!m_bSound)
        bar.CheckButton(ID_BTN_SOUND, TRUE);

    m_ToolTip.Create(&m_ToolBar, 0);
    for (const BarItem& item : kBarItems) {
        if (item.nID == 0)
            continue;
        // The buttons never move inside the bar, so these rectangles stay valid.
        CRect rcButton;
        bar.GetRect(static_cast<int>(item.nID), &rcButton);
        m_ToolTip.AddTool(&m_ToolBar, ResText(item.nID), &rcButton, item.nID);
    }
    bar.SetToolTips(&m_ToolTip);
}

void CVimbraDlg::DeleteButtonImages() {
    if (m_ToolBar.GetSafeHwnd() == nullptr)
        return;
    CToolBarCtrl& bar = m_ToolBar.GetToolBarCtrl();
    CImageList* pImages = bar.GetImageList();
    if (pImages == nullptr)
        return;
    bar.SetImageList(nullptr);
    pImages->DeleteImageList();
}

void CVimbraDlg::EnableButton(UINT nID, BOOL bEnable) {
    if (m_ToolBar.GetSafeHwnd() != nullptr)
        m_ToolBar.GetToolBarCtrl().EnableButton(static_cast<int>(nID), bEnable);
}

void CVimbraDlg::CheckButton(UINT nID, BOOL bCheck) {
    if (m_ToolBar.GetSafeHwnd() != nullptr)
        m_ToolBar.GetToolBarCtrl().CheckButton(static_cast<int>(nID), bCheck);
}

void CVimbraDlg::SetButtonImage(UINT nID, int iImage) {
    if (m_ToolBar.GetSafeHwnd() == nullptr)
        return;
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    info.iImage = iImage;
    m_ToolBar.GetToolBarCtrl().SetButtonInfo(static_cast<int>(nID), &info);
}

// The picture is the library's: it repaints it while a recording is shown. The draw-item
// data is not used, and nothing else is drawn.
void CVimbraDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_VIDEO) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // Nothing draws the picture while no file is open: the owner paints the area, or the last
    // picture of a closed file and the edges of earlier sizes would stay in it.
    if (m_nState == STATE_CLOSED) {
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, GetSysColor(COLOR_3DFACE));
        return;
    }
    if ((m_nState == STATE_PLAYING || m_nState == STATE_PAUSED) &&
        m_pDecoder->DLL_Refresh_Rec != nullptr) {
        CRect rcMain;
        GetClientRect(&rcMain);
        RefreshRecBlock refresh{m_Video.GetSafeHwnd(), &rcMain, {0, 1}};
        CallEntry(*m_pDecoder, &DecoderLibrary::DLL_Refresh_Rec, refresh);
    }
}
