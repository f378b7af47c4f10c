// "Запись > Перейти к времени..." (Ctrl+G): a field for the time, a line of hint, OK and
// Cancel. OK hands the text to the main window (CVimbraDlg::GoToTypedTime), which finds and
// lands on it; the dialog closes only once it has landed, so that a text it cannot read or a
// time no recording holds can be put right in place.
#pragma once

#include "afx.h"
#include "res/resource.h"

class CVimbraDlg;

class CGoToTimeDlg : public CDialog {
public:
    enum { IDD = IDD_GOTO_TIME };

    explicit CGoToTimeDlg(CVimbraDlg& main);

    CString m_stTyped; // in: the field's first text; out: what was gone to

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CVimbraDlg& m_Main;
};

// The field's first text: the shown picture's time as the clock label shows it (without the
// correction's mark), or its position with a "+" where the clock is unknown.
CString GoToStartText(const CVimbraDlg& main);
