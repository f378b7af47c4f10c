// A program written as the Vimbra program is: a global application object, no main().
#include <afx.h>

#include <cstdio>

class CProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        char path[520];
        GetModuleFileNameA(nullptr, path, sizeof path);
        printf("cmdline=[%s]\nmodule=[%s]\n", m_lpCmdLine, path);
        return FALSE;
    }
    int ExitInstance() override { return 7; }
};
CProbeApp theApp;
