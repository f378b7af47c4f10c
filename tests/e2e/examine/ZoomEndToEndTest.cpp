// Examining the picture through the real decoder libraries, as a user checks it: on a paused
// frame, the exact zoom shows each recording pixel of the frame saved with "Сохранить кадр" as
// a uniform block (the grid aside), the recording pixel under the pointer stays there across
// wheel steps, and the readout gives the saved frame's values.
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace vimbra::test;
namespace fs = std::filesystem;

namespace {

struct Recording {
    const char* pszName;
    const char* pszPath;
};
void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.pszName;
}
const Recording kRecordings[] = {{"mpg", VIMBRA_E2E_EXAMINE_MPG}, {"zlk", VIMBRA_E2E_EXAMINE_ZLK}};

std::string g_stAnswer;
LPCSTR AnswerSave(const VP_FILEDIALOGREQUEST*, void*) {
    return g_stAnswer.c_str();
}

// The video window's pixels as shown, BGRA rows top-down.
struct Shown {
    int cx = 0, cy = 0;
    std::vector<uint8_t> px;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * size_t(cx) + size_t(x)) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    bool operator==(const Shown&) const = default;
};

// Only the client area: the window's edge is not picture.
Shown ShownPixels(CVimbraDlg& dlg) {
    Shown whole;
    const HWND hVideo = dlg.m_Video.GetSafeHwnd();
    VpGetWindowPixels(hVideo, nullptr, 0, &whole.cx, &whole.cy);
    whole.px.resize(size_t(whole.cx) * size_t(whole.cy) * 4);
    if (whole.px.empty() ||
        !VpGetWindowPixels(hVideo, whole.px.data(), int(whole.px.size()), &whole.cx, &whole.cy))
        return {};
    CRect rcWindow, rcClient;
    dlg.m_Video.GetWindowRect(&rcWindow);
    dlg.m_Video.GetClientRect(&rcClient);
    dlg.m_Video.ClientToScreen(&rcClient);
    const int x0 = rcClient.left - rcWindow.left, y0 = rcClient.top - rcWindow.top;
    Shown s;
    s.cx = std::min(rcClient.Width(), whole.cx - x0);
    s.cy = std::min(rcClient.Height(), whole.cy - y0);
    for (int y = 0; y < s.cy; ++y) {
        const uint8_t* row = &whole.px[(size_t(y + y0) * size_t(whole.cx) + size_t(x0)) * 4];
        s.px.insert(s.px.end(), row, row + size_t(s.cx) * 4);
    }
    return s;
}

uint32_t BmpAt(const framecode::Bitmap& bmp, int x, int y) {
    const int row = bmp.bottomUp ? bmp.height - 1 - y : y;
    const uint8_t* p = &bmp.pixels[size_t(row) * size_t(bmp.stride) + size_t(x) * 3];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Pumps until the picture differs from before and holds still.
Shown SettledPicture(CVimbraDlg& dlg, const Shown& before) {
    Shown last;
    VpPumpUntilFn(
        [&] {
            Shown now = ShownPixels(dlg);
            const bool bSteady = !now.px.empty() && now == last && !(now == before);
            last = std::move(now);
            return bSteady;
        },
        5000);
    return last;
}

class ExamineEndToEnd : public testing::TestWithParam<Recording> {
protected:
    void SetUp() override {
        m_folder = std::make_unique<ProgramFolder>();
        m_stDir = fs::current_path().string();
        m_stCommandLine = std::string("\"") + GetParam().pszPath + "\"";
        AfxGetApp()->m_lpCmdLine = m_stCommandLine.data();
        g_stAnswer = m_stDir + "/frame";
        VpSetFileDialogResponder(&AnswerSave, nullptr);
    }
    void TearDown() override {
        AfxGetApp()->m_lpCmdLine = nullptr;
        VpSetFileDialogResponder(nullptr, nullptr);
        m_folder.reset();
    }
    // Plays the recording from the command line, pauses past the first frame, saves the frame
    // shown, and runs the step with it.
    void AtASavedFrame(const std::function<void(TestVimbraDlg&, const framecode::Bitmap&)>& step) {
        TestVimbraDlg dlg([&](TestVimbraDlg& d) {
            EndDialogAtExit end{d};
            ASSERT_EQ(d.m_nState, STATE_PLAYING) << "the command-line file did not start";
            ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(d) >= 5; }, 10000));
            d.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            int64_t nShown = -1;
            ASSERT_TRUE(VpPumpUntilFn(
                [&] {
                    const int64_t n = ShownFrame(d);
                    const bool bSteady = n >= 0 && n == nShown;
                    nShown = n;
                    return bSteady;
                },
                5000));
            d.SendMessage(WM_COMMAND, ID_BTN_SAVE_FRAME);
            framecode::Bitmap bmp;
            ASSERT_TRUE(framecode::loadBmp(m_stDir + "/frame.bmp", bmp));
            ASSERT_EQ(framecode::read(bmp.image()), nShown);
            step(d, bmp);
        });
        dlg.m_nWatchdogMs = 60000;
        EXPECT_EQ(dlg.Run(), IDCANCEL);
    }

    std::unique_ptr<ProgramFolder> m_folder;
    std::string m_stDir, m_stCommandLine;
};

// At each scale every block is uniform and holds the saved frame's pixel: not one pixel away
// from the grid lines differs. The blocks are placed as the program reckons them, so the
// readout and the drag agree with what is drawn.
TEST_P(ExamineEndToEnd, ExactZoomShowsTheSavedPixelsAsBlocks) {
    AtASavedFrame([&](TestVimbraDlg& dlg, const framecode::Bitmap& bmp) {
        Shown before = ShownPixels(dlg);
        for (int k : {2, 4, 8, 16}) {
            SCOPED_TRACE("k " + std::to_string(k));
            while (dlg.m_Zoom.ScaleFor(before.cx, before.cy) < k)
                ASSERT_TRUE(
                    dlg.m_Zoom.ZoomIn(before.cx, before.cy, {before.cx / 2.0, before.cy / 2.0}));
            ASSERT_EQ(dlg.m_Zoom.ScaleFor(before.cx, before.cy), k);
            dlg.ApplyZoom();
            const Shown shown = SettledPicture(dlg, before);
            ASSERT_EQ(shown.cx, before.cx);
            const ZoomPoint centre = dlg.m_Zoom.GetCentre();
            const double dLeft = shown.cx / 2.0 - centre.x * k;
            const double dTop = shown.cy / 2.0 - centre.y * k;
            int nCompared = 0, nDiffering = 0;
            std::set<uint32_t> colours;
            std::string stFirst;
            for (int y = 0; y < shown.cy; ++y) {
                const double dy = (y - dTop) / k;
                const int ry = static_cast<int>(std::floor(dy));
                const int iny = y - static_cast<int>(std::lround(dTop)) - ry * k;
                for (int x = 0; x < shown.cx; ++x) {
                    const int rx = static_cast<int>(std::floor((x - dLeft) / k));
                    const int inx = x - static_cast<int>(std::lround(dLeft)) - rx * k;
                    // The grid from 8 lies on the blocks' edges.
                    if (k >= 8 && (inx == 0 || iny == 0 || inx == k - 1 || iny == k - 1))
                        continue;
                    if (rx < 0 || ry < 0 || rx >= bmp.width || ry >= bmp.height)
                        continue;
                    ++nCompared;
                    const uint32_t want = BmpAt(bmp, rx, ry);
                    colours.insert(want);
                    if (shown.At(x, y) != want && nDiffering++ == 0) {
                        char sz[120];
                        std::snprintf(sz, sizeof sz,
                                      "window %d,%d recording %d,%d: %06x, saved %06x", x, y, rx,
                                      ry, shown.At(x, y), want);
                        stFirst = sz;
                    }
                }
            }
            EXPECT_GT(nCompared, shown.cx * shown.cy / 2);
            EXPECT_GT(colours.size(), 4u) << "the region compared must show something";
            EXPECT_EQ(nDiffering, 0) << "first: " << stFirst;
            before = shown;
        }
    });
}

// The recording pixel under the pointer stays under it as the wheel zooms in and out.
TEST_P(ExamineEndToEnd, TheWheelKeepsThePixelUnderThePointer) {
    AtASavedFrame([&](TestVimbraDlg& dlg, const framecode::Bitmap& bmp) {
        CRect rc;
        dlg.m_Video.GetClientRect(&rc);
        const CPoint ptPointer(rc.Width() / 3, rc.Height() / 4);
        const auto under = [&] {
            return dlg.m_Zoom.RecordingPointAt(rc.Width(), rc.Height(),
                                               {ptPointer.x + 0.5, ptPointer.y + 0.5});
        };
        const auto start = under();
        ASSERT_TRUE(start);
        CPoint ptScreen = ptPointer;
        dlg.m_Video.ClientToScreen(&ptScreen);
        Shown before = ShownPixels(dlg);
        for (int nNotches : {1, 1, 1, 1, -1, 1, 1, -1}) {
            dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(nNotches * 120)),
                            MAKELPARAM(ptScreen.x, ptScreen.y));
            const auto now = under();
            ASSERT_TRUE(now);
            EXPECT_LT(std::abs(now->x - start->x), 1.0);
            EXPECT_LT(std::abs(now->y - start->y), 1.0);
            // And the picture shows it there.
            const Shown shown = SettledPicture(dlg, before);
            EXPECT_EQ(shown.At(ptPointer.x, ptPointer.y),
                      BmpAt(bmp, static_cast<int>(now->x), static_cast<int>(now->y)))
                << "scale " << dlg.m_Zoom.ScaleFor(rc.Width(), rc.Height());
            before = shown;
        }
    });
}

// "Следующий кадр" and "Предыдущий кадр" (the keys `.` and `,`) show the pictures one by one,
// across key frames, the frame numbers read back from the pixels consecutive; at the first
// picture the step back stays.
TEST_P(ExamineEndToEnd, FrameStepsShowConsecutivePictures) {
    AtASavedFrame([&](TestVimbraDlg& dlg, const framecode::Bitmap&) {
        auto stepTo = [&](UINT nCommand, int64_t nExpected) {
            dlg.SendMessage(WM_COMMAND, nCommand);
            int64_t nShown = -1;
            VpPumpUntilFn([&] { return (nShown = ShownFrame(dlg)) == nExpected; }, 5000);
            return nShown;
        };
        int64_t n = ShownFrame(dlg);
        ASSERT_GE(n, 0);
        for (int i = 0; i < 30; ++i, ++n)
            ASSERT_EQ(stepTo(ID_IMAGE_NEXT_FRAME, n + 1), n + 1) << "forward " << i;
        while (n > 0) {
            ASSERT_EQ(stepTo(ID_IMAGE_PREV_FRAME, n - 1), n - 1) << "back from " << n;
            --n;
        }
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_PREV_FRAME);
        VpPumpUntilFn([] { return false; }, 200);
        EXPECT_EQ(ShownFrame(dlg), 0);
        EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
    });
}

// The adjustments dialog changes the picture shown live, and "Сбросить" brings back every
// pixel as it was; the frame saved meanwhile is the recording's own.
TEST_P(ExamineEndToEnd, AdjustmentsChangeTheViewNotTheSavedFrame) {
    AtASavedFrame([&](TestVimbraDlg& dlg, const framecode::Bitmap& saved) {
        const Shown plain = ShownPixels(dlg);
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_ADJUST);
        ASSERT_TRUE(dlg.m_AdjustDlg.IsWindowVisible());
        CSliderCtrl& brightness = dlg.m_AdjustDlg.m_Sliders[0];
        brightness.SetPos(60);
        dlg.m_AdjustDlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 60),
                                    reinterpret_cast<LPARAM>(brightness.GetSafeHwnd()));
        const Shown brighter = SettledPicture(dlg, plain);
        ASSERT_FALSE(brighter == plain);
        int nBrighter = 0;
        for (size_t i = 0; i < plain.px.size(); i += 4)
            nBrighter += brighter.px[i + 1] > plain.px[i + 1];
        EXPECT_GT(nBrighter, plain.cx * plain.cy / 2);
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "коррекция");

        std::error_code ec;
        fs::remove(m_stDir + "/frame.bmp", ec);
        dlg.SendMessage(WM_COMMAND, ID_BTN_SAVE_FRAME);
        framecode::Bitmap again;
        ASSERT_TRUE(framecode::loadBmp(m_stDir + "/frame.bmp", again));
        EXPECT_EQ(again.pixels, saved.pixels) << "the saved frame is unadjusted";

        dlg.m_AdjustDlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADJUST_RESET, BN_CLICKED), 0);
        EXPECT_TRUE(SettledPicture(dlg, brighter) == plain);
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "");
    });
}

INSTANTIATE_TEST_SUITE_P(Recordings, ExamineEndToEnd, testing::ValuesIn(kRecordings),
                         [](const testing::TestParamInfo<Recording>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace
