/*
 * Asks for a time and passes the typed text to the main window, staying open until that reports a
 * landing. One member carries the text both ways, so the caller sets it before DoModal. The
 * starting text comes from the main window's clock label or, failing that, its slider.
 */
#include "recording/GoToDlg.h"

#include "app/VimbraDlg.h"
#include "recording/GoToPlace.h"
#include "res/Texts.h"

CGoToTimeDlg::CGoToTimeDlg(CVimbraDlg& main) : CDialog(IDD, &main), m_Main(main) {}

BOOL CGoToTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(ResText(IDS_GOTO_CAPTION));
    SetDlgItemText(IDC_GOTO_HINT, ResText(IDS_GOTO_HINT));
    SetDlgItemText(IDC_GOTO_TIME, m_stTyped);
    // The whole text selected, so that typing replaces it.
    if (CWnd* pField = GetDlgItem(IDC_GOTO_TIME)) {
        pField->SetFocus();
        pField->SendMessage(EM_SETSEL, 0, -1);
    }
    // FALSE keeps the focus set above; TRUE would let Windows choose the control.
    return FALSE;
}

void CGoToTimeDlg::OnOK() {
    char szTyped[256] = {};
    ::GetDlgItemTextA(GetSafeHwnd(), IDC_GOTO_TIME, szTyped, sizeof szTyped);
    m_stTyped = szTyped;
    if (m_Main.GoToTypedTime(m_stTyped, *this))
        EndDialog(IDOK);
}

CString GoToStartText(const CVimbraDlg& main) {
    if (main.m_nState == STATE_CLOSED)
        return CString();
    CString stClock = main.m_ClockLabel.GetText();
    const CString stMark = ResText(IDS_CLOCK_CORRECTED);
    if (!stClock.IsEmpty()) {
        if (stClock.GetLength() > stMark.GetLength() && stClock.Right(stMark.GetLength()) == stMark)
            stClock = stClock.Left(stClock.GetLength() - stMark.GetLength());
        return stClock;
    }
    // The slider counts whole seconds: at 75 the text is "+00:01:15.000".
    return CString(("+" + FormatPositionText(int64_t{main.m_Slider.GetPos()} * 1000)).c_str());
}
