// Runs the real main window modally and hands test steps the running window from inside
// its modal loop: each step runs on its own posted message, the first after the window's
// initialisation, each next one after the messages that the step before caused (input it
// sent, say) have been dispatched by the modal loop itself. A step may pump, send input
// and end the dialog; a window the steps leave open is ended with kNotClosed a few seconds
// later (m_nWatchdogMs), so that a failing test cannot hang.
#pragma once

#include "app/VimbraDlg.h"

#include <functional>
#include <vector>

namespace vimbra::test {

inline constexpr INT_PTR kNotClosed = -2;

class TestVimbraDlg : public CVimbraDlg {
public:
    using Step = std::function<void(TestVimbraDlg&)>;
    // The window is the application's main window while it lives, as the program makes it:
    // the playlist and the video window reach it that way.
    explicit TestVimbraDlg(Step step) : m_steps{std::move(step)} { AfxGetApp()->m_pMainWnd = this; }
    explicit TestVimbraDlg(std::vector<Step> steps) : m_steps(std::move(steps)) {
        AfxGetApp()->m_pMainWnd = this;
    }
    ~TestVimbraDlg() override {
        if (AfxGetApp()->m_pMainWnd == this)
            AfxGetApp()->m_pMainWnd = nullptr;
    }

    // DoModal's result.
    INT_PTR Run() { return DoModal(); }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

public:
    size_t m_nStepsRun = 0;
    // How long the steps may keep the window open; steps that play real recordings need
    // more than the default.
    UINT m_nWatchdogMs = 5000;

private:
    std::vector<Step> m_steps;
};

// Pumps the loop until nothing is pending (posted messages, paints).
void Settle();

// Ends the dialog when the step leaves, also when an assertion leaves it early, rather than
// waiting for the watchdog.
struct EndDialogAtExit {
    CDialog& dlg;
    ~EndDialogAtExit() { dlg.EndDialog(IDCANCEL); }
};

} // namespace vimbra::test
