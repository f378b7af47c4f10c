// "Настройка изображения": the modeless dialog of the picture adjustments, brightness,
// contrast, saturation and gamma, each a trackbar -100..100 with its value beside it (0
// neutral). Each move is applied at once through the main window (SetAdjustments), which
// sets it in every loaded library; "Сбросить" makes all neutral, "Закрыть" and Escape hide
// the dialog, which keeps its values. Owned by the main window, opened by its "Изображение"
// popup; the definitions of the four are the engine's (docs/engine.md).
#pragma once

#include "afx.h"
#include "res/resource.h"

class CVimbraDlg;

class CAdjustDlg : public CDialog {
public:
    enum { IDD = IDD_ADJUST };
    static constexpr int kCount = 4;
    static constexpr int kMin = -100;
    static constexpr int kMax = 100;

    explicit CAdjustDlg(CVimbraDlg& main) : m_Main(main) {}

    // Shows the dialog with the main window's values, creating it the first time.
    void Open();
    // The trackbars' values, in the order brightness, contrast, saturation, gamma.
    void GetValues(int aiValues[kCount]) const;

    CSliderCtrl m_Sliders[kCount];

    // "+25", "-40", "0".
    static CString ValueText(int iValue);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnReset();

    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();
    void Apply();

    CVimbraDlg& m_Main;
};
