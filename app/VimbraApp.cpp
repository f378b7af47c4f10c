#include "app/VimbraApp.h"

#include "app/VimbraDlg.h"

#include <vector>

BEGIN_MESSAGE_MAP(CVimbraApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVimbraApp::CVimbraApp() = default;

CVimbraApp theApp;

CString GetWorkingFolder() {
    const DWORD nNeeded = GetCurrentDirectoryA(0, nullptr);
    if (nNeeded == 0)
        return CString();
    std::vector<char> buffer(nNeeded + 1);
    const DWORD nLength = GetCurrentDirectoryA((DWORD)buffer.size(), buffer.data());
    if (nLength == 0 || nLength >= buffer.size())
        return CString();
    return CString(buffer.data());
}

CString ResolvePathFrom(const CString& stFolder, const CString& stPath) {
    if (stPath.IsEmpty() || stPath[0] == '/' || stFolder.IsEmpty())
        return stPath;
    CString stResolved = stFolder;
    if (stResolved[stResolved.GetLength() - 1] != '/')
        stResolved += "/";
    return stResolved + stPath;
}

namespace {

// The program's path, however long: the buffer grows until the name fits.
CString GetProgramPath() {
    std::vector<char> buffer(520);
    for (;;) {
        const DWORD nLength = GetModuleFileNameA(nullptr, buffer.data(), (DWORD)buffer.size());
        if (nLength == 0)
            return CString();
        if (nLength < buffer.size())
            return CString(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

// Settings.dat and the decoder libraries are opened by plain names, so they must be
// found in the program's folder whatever folder the program was started from.
void MakeProgramFolderCurrent() {
    const CString stPath = GetProgramPath();
    const int nLast = stPath.ReverseFind('/');
    if (nLast < 0)
        return;
    SetCurrentDirectoryA(stPath.Left(nLast + 1));
}

} // namespace

BOOL CVimbraApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    m_stStartFolder = GetWorkingFolder();
    MakeProgramFolderCurrent();

    CVimbraDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;

    // The window has closed: end the program instead of running a message pump.
    return FALSE;
}
