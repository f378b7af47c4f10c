/*
 * Drives the test steps by a private message whose wParam is the step's index, with one timer
 * bounding the whole run.
 */
#include "ModalRun.h"

#include <vp_test.h>

namespace vimbra::test {

namespace {

constexpr UINT WM_RUN_TEST_STEP = WM_APP + 0x3A1;
constexpr UINT_PTR kWatchdogTimer = 0x7E57;

} // namespace

BOOL TestVimbraDlg::OnInitDialog() {
    const BOOL bResult = CVimbraDlg::OnInitDialog();
    PostMessage(WM_RUN_TEST_STEP);
    return bResult;
}

LRESULT TestVimbraDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RUN_TEST_STEP) {
        const size_t i = static_cast<size_t>(wParam);
        // Armed once, at index 0, even when there are no steps, so an empty list still ends.
        if (i == 0)
            SetTimer(kWatchdogTimer, m_nWatchdogMs);
        if (i < m_steps.size()) {
            m_steps[i](*this);
            m_nStepsRun = i + 1;
            // Of three steps, 0 and 1 post a successor; a step that destroyed the window posts
            // none.
            if (i + 1 < m_steps.size() && IsWindow(GetSafeHwnd()))
                PostMessage(WM_RUN_TEST_STEP, i + 1);
        }
        return 0;
    }
    if (message == WM_TIMER && wParam == kWatchdogTimer) {
        KillTimer(kWatchdogTimer);
        EndDialog(static_cast<int>(kNotClosed));
        return 0;
    }
    return CVimbraDlg::WindowProc(message, wParam, lParam);
}

void Settle() {
    VpPumpPending();
}

} // namespace vimbra::test
