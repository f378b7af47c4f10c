/*
 * Runs four trackbars as a view of the main window's m_aiAdjust. Open copies that array into the
 * trackbars; after that a scroll message or a reset goes through Apply, which refreshes the labels
 * and passes the values to SetAdjustments when one differs from the array. The trackbars can be
 * used only once the dialog's window has been created.
 */
#include "examine/AdjustDlg.h"

#include "app/VimbraDlg.h"

namespace {

// Index i must mean the same adjustment here, in kValueIds, in m_aiAdjust and in the array
// SetAdjustments takes.
constexpr UINT kSliderIds[CAdjustDlg::kCount] = {IDC_ADJUST_BRIGHTNESS, IDC_ADJUST_CONTRAST,
                                                 IDC_ADJUST_SATURATION, IDC_ADJUST_GAMMA};
constexpr UINT kValueIds[CAdjustDlg::kCount] = {
    IDC_ADJUST_BRIGHTNESS_VALUE, IDC_ADJUST_CONTRAST_VALUE, IDC_ADJUST_SATURATION_VALUE,
    IDC_ADJUST_GAMMA_VALUE};

} // namespace

BEGIN_MESSAGE_MAP(CAdjustDlg, CDialog)
ON_WM_HSCROLL()
ON_COMMAND(IDC_ADJUST_RESET, &CAdjustDlg::OnReset)
END_MESSAGE_MAP()

CString CAdjustDlg::ValueText(int iValue) {
    CString st;
    st.Format(iValue > 0 ? "+%d" : "%d", iValue);
    return st;
}

void CAdjustDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kCount; ++i)
        DDX_Control(pDX, static_cast<int>(kSliderIds[i]), m_Sliders[i]);
}

BOOL CAdjustDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches the trackbars; before it they have no
    // window to take a range.
    CDialog::OnInitDialog();
    for (CSliderCtrl& slider : m_Sliders) {
        slider.SetRange(kMin, kMax, FALSE);
        slider.SetLineSize(1);
        slider.SetPageSize(10);
    }
    return TRUE;
}

void CAdjustDlg::Open() {
    if (!::IsWindow(GetSafeHwnd()) && !Create(IDD, &m_Main))
        return;
    for (int i = 0; i < kCount; ++i)
        m_Sliders[i].SetPos(m_Main.m_aiAdjust[i]);
    ShowValues();
    ShowWindow(SW_SHOW);
}

void CAdjustDlg::GetValues(int aiValues[kCount]) const {
    for (int i = 0; i < kCount; ++i)
        aiValues[i] = m_Sliders[i].GetPos();
}

void CAdjustDlg::ShowValues() {
    for (int i = 0; i < kCount; ++i)
        SetDlgItemText(static_cast<int>(kValueIds[i]), ValueText(m_Sliders[i].GetPos()));
}

// Only a change reaches the libraries: a trackbar reports the end of a drag as well.
void CAdjustDlg::Apply() {
    int aiValues[kCount];
    GetValues(aiValues);
    ShowValues();
    bool bChanged = false;
    for (int i = 0; i < kCount; ++i)
        bChanged |= aiValues[i] != m_Main.m_aiAdjust[i];
    if (bChanged)
        m_Main.SetAdjustments(aiValues);
}

void CAdjustDlg::OnHScroll(UINT, UINT, CScrollBar*) {
    Apply();
}

void CAdjustDlg::OnReset() {
    // SetPos sends no scroll message, so Apply has to be called afterwards.
    for (CSliderCtrl& slider : m_Sliders)
        slider.SetPos(0);
    Apply();
}

void CAdjustDlg::OnCancel() {
    ShowWindow(SW_HIDE);
}
