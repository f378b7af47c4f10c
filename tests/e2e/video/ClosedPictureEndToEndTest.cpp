// After a recording is closed nothing of its picture stays in the video window: while no file
// is open the window shows the dialog's face colour, after File > Close and after every size
// change, through the real decoder library (which draws nothing once closed).
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// Client pixels of the video window that are not the face colour.
int StalePixels(CVimbraDlg& dlg) {
    const HWND hVideo = dlg.m_Video.GetSafeHwnd();
    int cx = 0, cy = 0;
    VpGetWindowPixels(hVideo, nullptr, 0, &cx, &cy);
    std::vector<uint8_t> px(size_t(cx) * size_t(cy) * 4);
    if (cx <= 0 || cy <= 0 || !VpGetWindowPixels(hVideo, px.data(), int(px.size()), &cx, &cy))
        return -1;
    // The surface is the window rectangle; the client area lies inside its edge.
    CRect rcWindow, rcClient;
    dlg.m_Video.GetWindowRect(&rcWindow);
    dlg.m_Video.GetClientRect(&rcClient);
    dlg.m_Video.ClientToScreen(&rcClient);
    const int x0 = rcClient.left - rcWindow.left, y0 = rcClient.top - rcWindow.top;
    const COLORREF crFace = GetSysColor(COLOR_3DFACE);
    int nStale = 0;
    for (int y = y0; y < y0 + rcClient.Height() && y < cy; ++y)
        for (int x = x0; x < x0 + rcClient.Width() && x < cx; ++x) {
            const uint8_t* p = &px[(size_t(y) * size_t(cx) + size_t(x)) * 4];
            if (RGB(p[2], p[1], p[0]) != crFace)
                ++nStale;
        }
    return nStale;
}

class ClosedPicture : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { m_start = std::make_unique<CommandLineRecording>(GetParam()); }
    void TearDown() override { m_start.reset(); }
    std::unique_ptr<CommandLineRecording> m_start;
};

TEST_P(ClosedPicture, FileCloseAndResizesLeaveOnlyTheFaceColour) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit endAtExit{dlg};
        ASSERT_EQ(dlg.m_nState, STATE_PLAYING) << "the command-line file did not start";
        ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) >= 0; }, 10000))
            << "the library never drew a picture";

        ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_CLOSE_MEDIA));
        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_nState == STATE_CLOSED; }, 5000));
        EXPECT_TRUE(VpPumpUntilFn([&] { return StalePixels(dlg) == 0; }, 5000))
            << StalePixels(dlg) << " pixels still show the closed file's picture";

        // Smaller, then larger than before: no edge of an earlier size stays behind.
        CRect rcWindow;
        dlg.GetWindowRect(&rcWindow);
        for (int nGrow : {-120, 160}) {
            dlg.SetWindowPos(nullptr, 0, 0, rcWindow.Width() + nGrow, rcWindow.Height() + nGrow,
                             SWP_NOMOVE | SWP_NOZORDER);
            EXPECT_TRUE(VpPumpUntilFn([&] { return StalePixels(dlg) == 0; }, 5000))
                << StalePixels(dlg) << " stale pixels after growing by " << nGrow;
        }
    });
    dlg.m_nWatchdogMs = 60000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Recordings, ClosedPicture,
                         testing::Values(VIMBRA_E2E_SHORT_MPG, VIMBRA_E2E_SHORT_ZLK),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "mpg" : "zlk");
                         });

} // namespace
