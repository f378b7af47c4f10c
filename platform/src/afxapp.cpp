// The application object (CWinThread, CWinApp), its message loop, and the process's Afx calls
// (AfxWinMain, AfxGetApp, AfxMessageBox, AfxTrace).
#include "afximpl.h"
#include "internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// ---- the application ----
int CWinThread::ExitInstance() {
    return 0;
}
BOOL CWinThread::OnIdle(LONG) {
    return FALSE;
}

// The result tells Run whether the message was consumed here; TRUE keeps it away from translation
// and dispatch.
BOOL CWinThread::PreTranslateMessage(MSG* m) {
    return preTranslateUp(m);
}

int CWinThread::Run() {
    MSG m;
    for (;;) {
        // GetMessageA returns 0 for WM_QUIT alone, and m still holds that message after the break.
        if (!GetMessageA(&m, nullptr, 0, 0))
            break;
        if (!PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    int code = ExitInstance();
    // A nonzero result from ExitInstance wins over the quit code. With ExitInstance at 0,
    // PostQuitMessage(3) makes this return 3.
    return code ? code : (int)m.wParam;
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR name) : m_pszAppName(name) {
    // The one application object of the process, constructed before main().
    g_app = this;
}
CWinApp::~CWinApp() {
    // Clears the pointer only while it still refers to this object, so destroying one application
    // object can't unregister another.
    if (g_app == this)
        g_app = nullptr;
}
BOOL CWinApp::InitInstance() {
    return TRUE;
}
int CWinApp::ExitInstance() {
    return 0;
}
HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(m_hInstance, MAKEINTRESOURCE(id));
}
HICON CWinApp::LoadIcon(LPCSTR name) const {
    return ::LoadIconA(m_hInstance, name);
}
HICON CWinApp::LoadStandardIcon(LPCSTR name) const {
    // A null instance selects the predefined system icons instead of the program's own resources.
    return ::LoadIconA(nullptr, name);
}
HCURSOR CWinApp::LoadCursor(UINT id) const {
    return ::LoadCursorA(m_hInstance, MAKEINTRESOURCE(id));
}
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const {
    return ::LoadCursorA(nullptr, name);
}
void CWinApp::OnHelp() {}

VP_API CWinApp* AfxGetApp() {
    return g_app;
}
VP_API CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
VP_API HINSTANCE AfxGetInstanceHandle() {
    return GetModuleHandleA(nullptr);
}
VP_API HINSTANCE AfxGetResourceHandle() {
    return GetModuleHandleA(nullptr);
}
VP_API void AfxEnableControlContainer() {}

VP_API void AfxTrace(LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char buf[1024];
    // The return value is the full length needed without the NUL: 1023 characters still fit in
    // buf, 1024 take the heap path below.
    int n = vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0)
        return;
    if ((size_t)n < sizeof buf) {
        OutputDebugStringA(buf);
        return;
    }
    std::string text((size_t)n + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be restarted before formatting
    // again.
    va_start(args, fmt);
    vsnprintf(text.data(), text.size(), fmt, args);
    va_end(args);
    OutputDebugStringA(text.c_str());
}

VP_API int AfxWinMain(int argc, char** argv) {
    // Start-up's stages on the diagnostic channel, for bench/program's split of the time to
    // the first picture: what comes before this line is the process's own start.
    OutputDebugStringA("vimbra layer: started\n");
    vp::startLoadingAhead();
    vp::setCommandLine(argc, argv);
    vp::initialize(argc, argv);
    OutputDebugStringA("vimbra layer: toolkit started\n");
    ensureIdleHook();
    CWinApp* app = g_app;
    if (!app) {
        fprintf(stderr, "no application object\n");
        return 1;
    }
    app->m_hInstance = GetModuleHandleA(nullptr);
    app->m_lpCmdLine = vp::commandLineArgs();
    // Static because m_pszExeName, and perhaps m_pszAppName, keep pointing into this string after
    // the function returns.
    static std::string exeName;
    if (argc > 0 && argv[0]) {
        exeName = argv[0];
        // "/opt/bin/edit" becomes "edit"; a name without a slash is kept whole.
        size_t slash = exeName.rfind('/');
        if (slash != std::string::npos)
            exeName = exeName.substr(slash + 1);
    }
    app->m_pszExeName = exeName.c_str();
    // A name passed to the constructor takes precedence over the executable's name.
    if (!app->m_pszAppName)
        app->m_pszAppName = app->m_pszExeName;
    // When InitInstance returns FALSE the loop is skipped, but ExitInstance still runs and
    // supplies the exit code. CWinThread::Run calls ExitInstance itself, so it isn't repeated
    // here.
    int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    vp::finishLoadingAhead();
    vp::shutdown();
    return code;
}
