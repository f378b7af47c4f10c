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
#include <cstdlib>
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
    int cx = 0, cy = 0; // device pixels
    int ratio = 1;      // device pixels per window pixel
    std::vector<uint8_t> px;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * size_t(cx) + size_t(x)) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    bool operator==(const Shown&) const = default;
};

// Only the client area, in device pixels (ratio per window pixel): the edge is not picture.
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
    const int ratio = std::max(1, whole.cx / std::max(1, rcWindow.Width()));
    const int x0 = (rcClient.left - rcWindow.left) * ratio;
    const int y0 = (rcClient.top - rcWindow.top) * ratio;
    Shown s;
    s.ratio = ratio;
    s.cx = std::min(rcClient.Width() * ratio, whole.cx - x0);
    s.cy = std::min(rcClient.Height() * ratio, whole.cy - y0);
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
        CRect rc;
        dlg.m_Video.GetClientRect(&rc);
        const int w = rc.Width(), h = rc.Height();
        for (int k : {2, 4, 8, 16}) {
            SCOPED_TRACE("k " + std::to_string(k));
            while (dlg.m_Zoom.ScaleFor(w, h) < k)
                ASSERT_TRUE(dlg.m_Zoom.ZoomIn(w, h, {w / 2.0, h / 2.0}));
            ASSERT_EQ(dlg.m_Zoom.ScaleFor(w, h), k);
            dlg.ApplyZoom();
            const Shown shown = SettledPicture(dlg, before);
            ASSERT_EQ(shown.cx, before.cx);
            if (const char* pszScale = std::getenv("QT_SCALE_FACTOR")) {
                ASSERT_EQ(shown.ratio, std::atoi(pszScale)) << "the screen's density";
            }
            // The picture's top-left corner in device pixels, and a block's size there.
            const ZoomPoint centre = dlg.m_Zoom.GetCentre();
            const long long nLeft = std::llround(w / 2.0 - centre.x * k) * shown.ratio;
            const long long nTop = std::llround(h / 2.0 - centre.y * k) * shown.ratio;
            const int nBlock = k * shown.ratio;
            int nCompared = 0, nDiffering = 0;
            std::set<uint32_t> colours;
            std::string stFirst;
            for (int y = 0; y < shown.cy; ++y) {
                const long long dy = y - nTop;
                const int ry = static_cast<int>(dy >= 0 ? dy / nBlock : -1);
                const int iny = static_cast<int>(dy - ry * nBlock);
                for (int x = 0; x < shown.cx; ++x) {
                    const long long dx = x - nLeft;
                    const int rx = static_cast<int>(dx >= 0 ? dx / nBlock : -1);
                    const int inx = static_cast<int>(dx - rx * nBlock);
                    // The grid from 8 lies on the blocks' edges.
                    if (k >= 8 && (inx == 0 || iny == 0 || inx == nBlock - 1 || iny == nBlock - 1))
                        continue;
                    if (rx < 0 || ry < 0 || rx >= bmp.width || ry >= bmp.height)
                        continue;
                    ++nCompared;
                    const uint32_t want = BmpAt(bmp, rx, ry);
                    colours.insert(want);
                    if (shown.At(x, y) != want && nDiffering++ == 0) {
                        char sz[120];
                        std::snprintf(sz, sizeof sz,
                                      "device %d,%d recording %d,%d: %06x, saved %06x", x, y, rx,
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
            EXPECT_EQ(shown.At(ptPointer.x * shown.ratio, ptPointer.y * shown.ratio),
                      BmpAt(bmp, static_cast<int>(now->x), static_cast<int>(now->y)))
                << "scale " << dlg.m_Zoom.ScaleFor(rc.Width(), rc.Height());
            before = shown;
        }
    });
}

// At 8x the readout names the pixel the program reckons under the pointer and gives the
// saved frame's colour of it, wherever the pointer is.
TEST_P(ExamineEndToEnd, TheReadoutGivesTheSavedFramesPixel) {
    AtASavedFrame([&](TestVimbraDlg& dlg, const framecode::Bitmap& bmp) {
        CRect rc;
        dlg.m_Video.GetClientRect(&rc);
        while (dlg.m_Zoom.ScaleFor(rc.Width(), rc.Height()) < 8)
            dlg.SendMessage(WM_COMMAND, ID_IMAGE_ZOOM_IN);
        for (CPoint pt : {CPoint(3, 3), CPoint(rc.Width() / 2, rc.Height() / 2),
                          CPoint(rc.Width() - 2, rc.Height() - 2), CPoint(101, 37)}) {
            CPoint ptMain = pt;
            dlg.m_Video.ClientToScreen(&ptMain);
            dlg.ScreenToClient(&ptMain);
            const std::string stText = dlg.ReadoutAt(ptMain).str();
            int x = -1, y = -1, r = -1, g = -1, b = -1;
            ASSERT_EQ(
                std::sscanf(stText.c_str(), "x %d  y %d   R %d  G %d  B %d", &x, &y, &r, &g, &b), 5)
                << stText;
            const auto under =
                dlg.m_Zoom.RecordingPointAt(rc.Width(), rc.Height(), {pt.x + 0.5, pt.y + 0.5});
            ASSERT_TRUE(under);
            EXPECT_EQ(x, static_cast<int>(under->x)) << stText;
            EXPECT_EQ(y, static_cast<int>(under->y)) << stText;
            EXPECT_EQ(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b), BmpAt(bmp, x, y))
                << stText;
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

// Deinterlacing as the user switches it: an interlaced recording (an ffmpeg-made D1 MPEG-2
// clip with motion, frame coded top field first, as DVRs write them) is marked and shows
// otherwise with the choice off, deinterlaced again with it on; a progressive recording's pixels
// do not change with it, and it is not marked.
class DeinterlaceEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<ProgramFolder>();
        m_stClip = fs::current_path().string() + "/interlaced.mpg";
        const std::string stCommand =
            "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=720x576:rate=50 -t 2 "
            "-vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video -b:v 6M "
            "-flags +ilme+ildct -top 1 -f vob '" +
            m_stClip + "'";
        ASSERT_EQ(std::system(stCommand.c_str()), 0);
    }
    void TearDown() override {
        AfxGetApp()->m_lpCmdLine = nullptr;
        m_folder.reset();
    }
    // The recording played from the command line and paused once its picture moved.
    void AtAPausedPicture(const std::string& stPath,
                          const std::function<void(TestVimbraDlg&)>& step) {
        m_stCommandLine = "\"" + stPath + "\"";
        AfxGetApp()->m_lpCmdLine = m_stCommandLine.data();
        TestVimbraDlg dlg([&](TestVimbraDlg& d) {
            EndDialogAtExit end{d};
            ASSERT_EQ(d.m_nState, STATE_PLAYING);
            const Shown first = SettledPicture(d, Shown{});
            VpPumpUntilFn([&] { return !(ShownPixels(d) == first); }, 5000);
            d.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            SettledPicture(d, Shown{});
            step(d);
        });
        dlg.m_nWatchdogMs = 60000;
        EXPECT_EQ(dlg.Run(), IDCANCEL);
    }
    std::unique_ptr<ProgramFolder> m_folder;
    std::string m_stClip, m_stCommandLine;
};

TEST_F(DeinterlaceEndToEnd, TheChoiceChangesOnlyAnInterlacedPicture) {
    AtAPausedPicture(m_stClip, [&](TestVimbraDlg& dlg) {
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "деинт.");
        const Shown on = ShownPixels(dlg);
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_DEINTERLACE);
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "");
        const Shown off = SettledPicture(dlg, on);
        EXPECT_FALSE(off == on) << "the fields as recorded";
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_DEINTERLACE);
        EXPECT_FALSE(SettledPicture(dlg, off) == off) << "deinterlaced again";
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "деинт.");
    });
    AtAPausedPicture(VIMBRA_E2E_EXAMINE_MPG, [&](TestVimbraDlg& dlg) {
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "");
        const Shown on = ShownPixels(dlg);
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_DEINTERLACE);
        VpPumpUntilFn([] { return false; }, 300);
        EXPECT_TRUE(ShownPixels(dlg) == on) << "a progressive picture as it was";
        EXPECT_EQ(dlg.m_ScaleLabel.GetText().str(), "");
        dlg.SendMessage(WM_COMMAND, ID_IMAGE_DEINTERLACE);
    });
}

} // namespace
