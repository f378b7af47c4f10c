// The CPU a shown, idle top-level dialog costs: the process's user+system time over a run of
// the modal loop with nothing to do (10 s unless given in seconds as the first argument).
#include <afx.h>
#include <winapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {
const VP_DLGITEM kItems[] = {
    {TRACKBAR_CLASS, "", 1008, 6, 175, 340, 12, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0},
    {"Static", "", 1009, 19, 12, 307, 145, WS_CHILD | WS_VISIBLE, WS_EX_STATICEDGE},
};
const VP_DLGTEMPLATE kDialogs[] = {
    {500, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0, 0, 0, 350, 199, 0,
     "Idle", "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)}};
const VP_RESOURCES kResources = {kDialogs, 1, nullptr, 0, nullptr};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + (double)u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}
CDialog* g_dlg = nullptr;
double g_cpuStart = 0;
void CALLBACK stop(HWND, UINT, UINT_PTR, DWORD) {
    g_dlg->EndDialog(IDOK);
}
void CALLBACK startMeasuring(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_cpuStart = cpuSeconds();
}
} // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? atoi(argv[1]) : 10;
    VpInitialize(argc, argv);
    VpRegisterResources(&kResources);
    CDialog dlg(500);
    g_dlg = &dlg;
    // Let start-up settle (fonts, first paint) before measuring.
    auto t0 = std::chrono::steady_clock::now();
    SetTimer(nullptr, 0, 500, startMeasuring);
    SetTimer(nullptr, 0, (UINT)(500 + seconds * 1000), stop);
    dlg.DoModal();
    double cpu = cpuSeconds() - g_cpuStart;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - 0.5;
    printf("idle dialog: %.3f s CPU over %.1f s (%.2f%% of one core)\n", cpu, wall,
           100.0 * cpu / wall);
    return 0;
}
