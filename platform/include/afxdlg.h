// The layer's MFC-style dialogs: CDialog with data exchange, and the file dialogs.
// Part of afx.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "afxwnd.h"

// ---- Dialogs --------------------------------------------------------------------------------
// UI thread only, as CWnd: DoModal's loop is the UI thread's. CFileDialog makes no window of
// its own: its DoModal is GetOpenFileNameA's or GetSaveFileNameA's, callable from any thread.
class VP_CLASS CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate; // TRUE: controls to members
    CWnd* m_pDlgWnd;
};

// Binds control nIDC of the dialog to rControl (subclasses it) the first time it runs.
VP_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class VP_CLASS CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Creates the dialog from its template and runs the modal loop until EndDialog; returns
    // the value given to EndDialog, or -1 when the template or the window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless: creates the dialog (a child when the template has WS_CHILD).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();     // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL)
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL CreateFromTemplate(CWnd* pParentWnd);

    DECLARE_MESSAGE_MAP()
};

// ---- Common dialogs -------------------------------------------------------------------------
typedef struct __POSITION* POSITION;

class VP_CLASS CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }
};

// The open and save file dialogs over GetOpenFileNameA/GetSaveFileNameA, owned by the parent
// or else the main window. lpszFilter takes
// '|' between its parts, as MFC's does; m_ofn may also be filled directly (a filter with
// embedded NULs, an own buffer for a multiple selection).
class VP_CLASS CFileDialog : public CCommonDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr,
                         LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0,
                         BOOL bVistaStyle = TRUE);
    INT_PTR DoModal() override; // IDOK or IDCANCEL
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    OPENFILENAME& GetOFN() { return m_ofn; }
    OPENFILENAME m_ofn{};

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    char m_szFileName[MAX_PATH] = {};
    char m_szFileTitle[MAX_PATH] = {};
};
