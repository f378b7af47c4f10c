// The application object: starts the program, makes its folder the working directory and
// runs the main window (CVimbraDlg) modally. The platform layer's main calls it; exactly
// one instance exists, theApp.
#pragma once

#include "afx.h"

class CVimbraApp : public CWinApp {
public:
    CVimbraApp();

    BOOL InitInstance() override;

    // The working directory the program was started in, before start-up made its own folder
    // current: a relative path on the command line is taken relative to it.
    CString m_stStartFolder;

    DECLARE_MESSAGE_MAP()
};

extern CVimbraApp theApp;

// The working directory, whatever its length; empty when it cannot be read.
CString GetWorkingFolder();
// stPath as it names a file from stFolder: an absolute path is unchanged, a relative one is
// joined to stFolder (an empty folder leaves it relative).
CString ResolvePathFrom(const CString& stFolder, const CString& stPath);
