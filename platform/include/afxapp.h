// The layer's MFC-style application: CWinThread, CWinApp and the process's Afx calls.
// Part of afx.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "afxwnd.h"

// ---- The application ------------------------------------------------------------------------
// One thread of messages only, the UI thread: CWinThread is the application's base, not a way
// to start threads (the program's other threads are its own). UI thread only, as is CWinApp.
class VP_CLASS CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance();
    // The main message loop: GetMessage/PreTranslateMessage/DispatchMessage until WM_QUIT.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    CWnd* GetMainWnd() { return m_pMainWnd; }
};

// The process has exactly one application object, a global of a class derived from CWinApp;
// the layer's main() calls its InitInstance, then Run when InitInstance returns TRUE.
class VP_CLASS CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;

    // The help command (ID_HELP). No help file exists on this platform: it does nothing.
    afx_msg void OnHelp();

    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr; // the arguments after the program's name, joined by spaces
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Any thread once the program has started (they read what start-up set).
VP_API CWinApp* AfxGetApp();
VP_API CWnd* AfxGetMainWnd();
VP_API HINSTANCE AfxGetInstanceHandle();
VP_API HINSTANCE AfxGetResourceHandle();
// Control containers (ActiveX) do not exist on this platform; the program asks for them at
// start-up and nothing more is needed, so this does nothing.
VP_API void AfxEnableControlContainer();
// The process's entry: the layer's main() calls it with the arguments, on the process's main
// thread, which becomes the UI thread (the layer starts on no other).
VP_API int AfxWinMain(int argc, char** argv);
