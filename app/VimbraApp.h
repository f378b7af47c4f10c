// The application object: starts the program, makes its folder the working directory and
// runs the main window (CVimbraDlg) modally. The platform layer's main calls it; exactly
// one instance exists, theApp.
#pragma once

#include "afx.h"

class CVimbraApp : public CWinApp {
public:
    CVimbraApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CVimbraApp theApp;
