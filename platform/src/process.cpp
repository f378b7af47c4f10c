// Modules, the working directory, the program's path and command line, time.
#include "handles.h"
#include "internal.h"
#include "winapi.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vp {

struct Module : Object {
    Module() : Object(Kind::Module) {}
    void* dl = nullptr;
    std::string path;
    ~Module() override {
        if (dl)
            dlclose(dl);
    }
};

namespace {
std::string g_commandLine;
std::mutex g_libraryFolderMutex;
std::string g_libraryFolder; // a test's stand-in for the program's folder; empty: none
std::string g_fullCommandLine;

std::string exePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, (size_t)n);
}
std::string exeDir() {
    std::string p = exePath();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
bool isFile(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

void setCommandLine(int argc, char** argv) {
    g_commandLine.clear();
    g_fullCommandLine = argc > 0 && argv && argv[0] ? argv[0] : "";
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            g_commandLine += ' ';
        g_commandLine += argv[i];
    }
    if (!g_commandLine.empty())
        g_fullCommandLine += " " + g_commandLine;
}
char* commandLineArgs() {
    return g_commandLine.data();
}

} // namespace vp

using namespace vp;

// "X.dll" is the shared library "X.so". A bare name is taken from the program's folder only:
// searching the working directory too would let a library planted where the program was
// started from be loaded in place of a missing one. A name with a "/" is taken as it is.
VP_API HMODULE LoadLibraryA(LPCSTR name) {
    if (!name || !*name)
        return nullptr;
    std::string n = name;
    if (n.size() > 4) {
        std::string ext = n.substr(n.size() - 4);
        for (char& c : ext)
            c = (char)tolower((unsigned char)c);
        if (ext == ".dll")
            n = n.substr(0, n.size() - 4) + ".so";
    }
    std::string path;
    if (n.find('/') != std::string::npos) {
        path = n;
    } else {
        std::string folder;
        {
            std::lock_guard lock(g_libraryFolderMutex);
            folder = g_libraryFolder;
        }
        std::string inExe = (folder.empty() ? exeDir() : folder) + "/" + n;
        if (isFile(inExe))
            path = inExe;
        else
            return nullptr;
    }
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl)
        return nullptr;
    auto m = std::make_shared<Module>();
    m->dl = dl;
    m->path = path;
    return static_cast<HMODULE>(handles().add(m));
}

VP_API FARPROC GetProcAddress(HMODULE h, LPCSTR proc) {
    auto m = handles().get<Module>(h, Kind::Module);
    if (!m || !proc)
        return nullptr;
    dlerror();
    void* p = dlsym(m->dl, proc);
    if (!p)
        return nullptr;
    FARPROC f;
    static_assert(sizeof f == sizeof p);
    memcpy(&f, &p, sizeof f);
    return f;
}

// The program itself is the module named by a null name.
VP_API HMODULE GetModuleHandleA(LPCSTR name) {
    static HMODULE self = [] {
        auto m = std::make_shared<Module>();
        m->permanent = true;
        m->path = exePath();
        return static_cast<HMODULE>(handles().add(m));
    }();
    if (!name)
        return self;
    return nullptr;
}

VP_API DWORD GetModuleFileNameA(HMODULE h, LPSTR buf, DWORD n) {
    std::string p;
    if (!h || h == GetModuleHandleA(nullptr)) {
        p = exePath();
    } else if (auto m = handles().get<Module>(h, Kind::Module)) {
        p = m->path;
    } else {
        return 0;
    }
    if (!buf || n == 0)
        return 0;
    if (p.size() >= n) {
        // As on Windows: truncated, NUL-terminated, the buffer size returned.
        memcpy(buf, p.data(), n - 1);
        buf[n - 1] = '\0';
        return n;
    }
    memcpy(buf, p.c_str(), p.size() + 1);
    return (DWORD)p.size();
}

VP_API DWORD GetCurrentDirectoryA(DWORD n, LPSTR buf) {
    // Allocated by getcwd: a working directory may be deeper than any fixed buffer.
    std::unique_ptr<char, decltype(&free)> owned(getcwd(nullptr, 0), &free);
    if (!owned)
        return 0;
    const char* cwd = owned.get();
    size_t len = strlen(cwd);
    if (!buf || len + 1 > n)
        return (DWORD)(len + 1); // the size needed, terminator included
    memcpy(buf, cwd, len + 1);
    return (DWORD)len;
}

VP_API BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path || chdir(path) != 0)
        return FALSE;
    return TRUE;
}

DWORD vp::tickCount(void) {
    using namespace std::chrono;
    return (DWORD)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

VP_API DWORD GetTickCount(void) {
    return vp::tickCount();
}

VP_API int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long num = (long long)a * b, den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Rounded half away from zero, as on Windows.
    long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return (int)q;
}

// One write per call, so that lines from several threads (the plug-ins' and the UI's) do not
// interleave mid-line. The environment is read once: getenv is not safe against setenv on
// another thread.
VP_API void OutputDebugStringA(LPCSTR text) {
    static const bool enabled = getenv("VIMBRA_TRACE") != nullptr;
    if (!enabled || !text)
        return;
    vp::writeAll(STDERR_FILENO, text, strlen(text));
}

void vp::setProgramFolder(LPCSTR folder) {
    std::lock_guard lock(g_libraryFolderMutex);
    g_libraryFolder = folder ? folder : "";
}
