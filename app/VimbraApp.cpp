#include "app/VimbraApp.h"

#include "app/VimbraDlg.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CVimbraApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVimbraApp::CVimbraApp() = default;

CVimbraApp theApp;

namespace {

// Settings.dat and the decoder libraries are opened by plain names, so they must be
// found in the program's folder whatever folder the program was started from.
void MakeProgramFolderCurrent() {
    char szPath[520] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    if (nLength == 0 || nLength >= sizeof szPath)
        return;
    char* pszLast = std::strrchr(szPath, '/');
    if (pszLast == nullptr)
        return;
    pszLast[1] = '\0';
    SetCurrentDirectoryA(szPath);
}

} // namespace

BOOL CVimbraApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    MakeProgramFolderCurrent();

    CVimbraDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;

    // The window has closed: end the program instead of running a message pump.
    return FALSE;
}
