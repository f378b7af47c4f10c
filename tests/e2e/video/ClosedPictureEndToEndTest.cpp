// After a recording is closed nothing of its picture stays in the video window: while no file
// is open the window shows the dialog's face colour, after File > Close and after every size
// change, through the real decoder library (which draws nothing once closed); the band that
// "Пропорция 3x4" leaves around the picture shows it too, while playing as well.
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// Pixels of the video window inside its one-pixel edge that are not the face colour: the
// band around the picture that "Пропорция 3x4" leaves, and unless bBandOnly the client area
// too. -1 when the window cannot be read.
int StalePixels(CVimbraDlg& dlg, bool bBandOnly = false) {
    const HWND hVideo = dlg.m_Video.GetSafeHwnd();
    int cx = 0, cy = 0;
    VpGetWindowPixels(hVideo, nullptr, 0, &cx, &cy);
    std::vector<uint8_t> px(size_t(cx) * size_t(cy) * 4);
    if (cx <= 0 || cy <= 0 || !VpGetWindowPixels(hVideo, px.data(), int(px.size()), &cx, &cy))
        return -1;
    // The surface is the window rectangle in device pixels; its outermost ring is the edge.
    CRect rcWindow, rcClient;
    dlg.m_Video.GetWindowRect(&rcWindow);
    dlg.m_Video.GetClientRect(&rcClient);
    dlg.m_Video.ClientToScreen(&rcClient);
    const int nScale = std::max(1, cx / std::max(1, rcWindow.Width()));
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    const COLORREF crFace = GetSysColor(COLOR_3DFACE);
    int nStale = 0;
    for (int y = nScale; y < cy - nScale; ++y)
        for (int x = nScale; x < cx - nScale; ++x) {
            if (bBandOnly && rcClient.PtInRect(CPoint(x / nScale, y / nScale)))
                continue;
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

        // The band that the 4:3 picture leaves shows the face colour, never the full-size
        // picture drawn there before.
        ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_VIEW_3X4));
        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_Video.m_b3x4 != FALSE; }, 5000));
        EXPECT_TRUE(VpPumpUntilFn([&] { return StalePixels(dlg, true) == 0; }, 5000))
            << StalePixels(dlg, true) << " band pixels show a picture while playing";

        ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_CLOSE_MEDIA));
        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_nState == STATE_CLOSED; }, 5000));
        EXPECT_TRUE(VpPumpUntilFn([&] { return StalePixels(dlg) == 0; }, 5000))
            << StalePixels(dlg) << " pixels still show the closed file's picture";

        // Smaller, then larger than before, with the band and without: no edge of an earlier
        // size stays behind.
        CRect rcWindow;
        dlg.GetWindowRect(&rcWindow);
        for (bool b3x4 : {true, false}) {
            if (dlg.m_Video.m_b3x4 != b3x4) {
                ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_VIEW_3X4));
                ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_Video.m_b3x4 == b3x4; }, 5000));
            }
            for (int nGrow : {-120, 160}) {
                dlg.SetWindowPos(nullptr, 0, 0, rcWindow.Width() + nGrow, rcWindow.Height() + nGrow,
                                 SWP_NOMOVE | SWP_NOZORDER);
                EXPECT_TRUE(VpPumpUntilFn([&] { return StalePixels(dlg) == 0; }, 5000))
                    << StalePixels(dlg) << " stale pixels after growing by " << nGrow
                    << (b3x4 ? " at 4:3" : "");
            }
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
