// The tests that start the program on a recording named on its command line, as a
// double-clicked file starts it, and work on a picture it holds paused: each recording a
// parameter, the working folder the program's private one.
#pragma once

#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace vimbra::test {

struct Recording {
    const char* pszName;
    const char* pszPath;
};

inline void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.pszName;
}

class PausedRecordingTest : public testing::TestWithParam<Recording> {
protected:
    void SetUp() override {
        m_start = std::make_unique<CommandLineRecording>(GetParam().pszPath);
        m_stDir = std::filesystem::current_path().string();
    }
    void TearDown() override {
        VpSetFileDialogResponder(nullptr, nullptr);
        m_start.reset();
    }
    // Plays the recording from the command line, pauses on a frame past the first and runs
    // the step there once the picture holds still; the frame shown is passed on.
    void AtAPausedFrame(const std::function<void(TestVimbraDlg&, int64_t)>& step) {
        TestVimbraDlg dlg([&](TestVimbraDlg& d) {
            EndDialogAtExit end{d};
            ASSERT_EQ(d.m_nState, STATE_PLAYING) << "the command-line file did not start";
            ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(d) >= 5; }, 10000));
            d.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            ASSERT_EQ(d.m_nState, STATE_PAUSED);
            int64_t nShown = -1;
            ASSERT_TRUE(VpPumpUntilFn(
                [&] {
                    const int64_t n = ShownFrame(d);
                    const bool bSteady = n >= 0 && n == nShown;
                    nShown = n;
                    return bSteady;
                },
                5000));
            step(d, nShown);
        });
        dlg.m_nWatchdogMs = 60000;
        EXPECT_EQ(dlg.Run(), IDCANCEL);
    }

    std::unique_ptr<CommandLineRecording> m_start;
    std::string m_stDir;
};

} // namespace vimbra::test
