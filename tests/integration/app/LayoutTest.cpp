// The main window's arrangement as a user sees it after the window takes a size: where the
// picture, the playlist pane, the splitter bar, the slider and the button bar are, where the
// status texts paint, and what keeps the playlist pane's width from one layout to the next.
// The playlist pane and the splitter bar join with their own subsystems; here stand-in
// windows take their places where a case needs them.
#include "DecoderScenario.h"
#include "ModalRun.h"
#include "WindowPlaces.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace vimbra::test;

namespace {

// x, y, width, height in the main window's client coordinates.
std::string Bounds(const CTextLabel& label) {
    const CRect& rc = label.GetBounds();
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
           "," + std::to_string(rc.bottom);
}

// Room for the widest pane of these tests, so that no layout before the one under test cuts
// it (the template's client area is 525 pixels wide).
constexpr int kRoomyWidth = 1000;
constexpr int kRoomyHeight = 700;

// The playlist pane at width cx and height 0, as the stored settings leave it; the window is
// made roomy first.
void MakeStandInPane(CVimbraDlg& dlg, int cx) {
    SetClientSize(dlg, kRoomyWidth, kRoomyHeight);
    ASSERT_TRUE(::IsWindow(dlg.m_PlayList.GetSafeHwnd()));
    dlg.m_PlayList.MoveWindow(0, 0, cx, 0, TRUE);
}

// The splitter has taken over control 1012.
void MakeStandInSplitter(CVimbraDlg& dlg) {
    ASSERT_TRUE(::IsWindow(dlg.m_XSplitter.GetSafeHwnd()));
    ASSERT_EQ(dlg.m_XSplitter.GetDlgCtrlID(), IDC_SPLITTER);
}

struct LayoutCase {
    const char* pszName;
    int W, H;
    bool bShowPlayList;
    std::optional<int> paneWidth; // a pane and a splitter bar exist
    Place video, bar, slider;
    std::optional<Place> pane, splitter;
    const char *pszTime, *pszState, *pszSpeed; // left,top,right,bottom
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.pszName;
}

// Where a hidden pane and bar are left: the stand-ins are moved here first.
const Place kHiddenPane{7, 8, 90, 20};
const Place kHiddenSplitter{5, 6, 2, 20};

const LayoutCase kLayoutCases[] = {
    {"PlaylistHidden600x400",
     600,
     400,
     false,
     std::nullopt,
     {3, 3, 594, 324},
     {0, 346, 276, 36},
     {0, 330, 600, 22},
     std::nullopt,
     std::nullopt,
     "505,384,597,399",
     "3,384,100,399",
     "480,384,500,399"},
    {"PlaylistHidden800x500",
     800,
     500,
     false,
     std::nullopt,
     {3, 3, 794, 424},
     {0, 446, 276, 36},
     {0, 430, 800, 22},
     std::nullopt,
     std::nullopt,
     "705,484,797,499",
     "3,484,100,499",
     "680,484,700,499"},
    // The pane's window does not exist yet: its width counts as 0.
    // The pane at its template's width: 123 dialog units of client area and its border.
    {"PlaylistShownAtTemplateWidth",
     600,
     400,
     true,
     std::nullopt,
     {3, 3, 401, 324},
     {0, 346, 276, 36},
     {0, 330, 600, 22},
     Place{407, 3, 187, 324},
     Place{404, 3, 2, 324},
     "505,384,597,399",
     "3,384,100,399",
     "480,384,500,399"},
    {"PlaylistShown200",
     600,
     400,
     true,
     200,
     {3, 3, 388, 324},
     {0, 346, 276, 36},
     {0, 330, 600, 22},
     Place{394, 3, 200, 324},
     Place{391, 3, 2, 324},
     "505,384,597,399",
     "3,384,100,399",
     "480,384,500,399"},
    // Cut to W - 100: the picture keeps 88 pixels.
    {"PlaylistShown550CutTo500",
     600,
     400,
     true,
     550,
     {3, 3, 88, 324},
     {0, 346, 276, 36},
     {0, 330, 600, 22},
     Place{94, 3, 500, 324},
     Place{91, 3, 2, 324},
     "505,384,597,399",
     "3,384,100,399",
     "480,384,500,399"},
    {"PlaylistHiddenPaneAndBarStayPut",
     600,
     400,
     false,
     200,
     {3, 3, 594, 324},
     {0, 346, 276, 36},
     {0, 330, 600, 22},
     kHiddenPane,
     kHiddenSplitter,
     "505,384,597,399",
     "3,384,100,399",
     "480,384,500,399"},
};

class MainWindowLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(MainWindowLayout, PlacesEveryWindowAndLabelFromTheClientSize) {
    const LayoutCase& c = GetParam();
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        if (c.paneWidth) {
            MakeStandInPane(dlg, *c.paneWidth);
            MakeStandInSplitter(dlg);
            if (!c.bShowPlayList) {
                dlg.m_PlayList.MoveWindow(kHiddenPane.x, kHiddenPane.y, kHiddenPane.cx,
                                          kHiddenPane.cy);
                dlg.m_XSplitter.MoveWindow(kHiddenSplitter.x, kHiddenSplitter.y, kHiddenSplitter.cx,
                                           kHiddenSplitter.cy);
                dlg.m_PlayList.ShowWindow(SW_HIDE);
                dlg.m_XSplitter.ShowWindow(SW_HIDE);
            }
        }
        dlg.m_PlayList.m_bShowPlayList = c.bShowPlayList;
        SetClientSize(dlg, c.W, c.H);
        CRect rcClient;
        dlg.GetClientRect(&rcClient);
        ASSERT_EQ(rcClient.Width(), c.W);
        ASSERT_EQ(rcClient.Height(), c.H);

        EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), c.video);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_ToolBar), c.bar);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_Slider), c.slider);
        if (c.pane) {
            EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), *c.pane);
        }
        if (c.splitter) {
            EXPECT_EQ(PlaceOf(dlg, dlg.m_XSplitter), *c.splitter);
        }
        EXPECT_EQ(Bounds(dlg.m_TimeLabel), c.pszTime);
        EXPECT_EQ(Bounds(dlg.m_StateLabel), c.pszState);
        EXPECT_EQ(Bounds(dlg.m_SpeedLabel), c.pszSpeed);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowLayout, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The width lives only in the pane's window: a width cut by W - 100 stays cut when the window
// grows, and a width the splitter set survives every later layout.
TEST(MainWindowLayout, PlaylistWidthIsReadBackFromThePane) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        MakeStandInPane(dlg, 550);
        MakeStandInSplitter(dlg);
        SetClientSize(dlg, 600, 400);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{94, 3, 500, 324}));

        SetClientSize(dlg, 900, 450);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{394, 3, 500, 374}));
        EXPECT_EQ(PlaceOf(dlg, dlg.m_XSplitter), (Place{391, 3, 2, 374}));
        EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), (Place{3, 3, 388, 374}));

        // As a splitter drag leaves it.
        dlg.m_PlayList.MoveWindow(660, 3, 234, 374);
        SetClientSize(dlg, 700, 450);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{460, 3, 234, 374}));
        EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), (Place{3, 3, 454, 374}));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Minimised, a window has an empty client area on some systems (this platform keeps its
// size): laying that out would squeeze the pane to nothing, for good. Neither minimising nor
// an empty client area may change the pane's width; restoring lays out again.
TEST(MainWindowLayout, MinimisedOrEmptyClientAreaKeepsThePlaylistWidth) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        MakeStandInPane(dlg, 200);
        MakeStandInSplitter(dlg);
        SetClientSize(dlg, 600, 400);
        ASSERT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{394, 3, 200, 324}));

        dlg.ShowWindow(SW_MINIMIZE);
        Settle();
        ASSERT_TRUE(dlg.IsIconic());
        // What a minimising system reports to the window.
        dlg.SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{394, 3, 200, 324}));
        dlg.ShowWindow(SW_RESTORE);
        Settle();
        ASSERT_FALSE(dlg.IsIconic());
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{394, 3, 200, 324}));

        SetClientSize(dlg, 0, 0);
        CRect rcClient;
        dlg.GetClientRect(&rcClient);
        ASSERT_TRUE(rcClient.IsRectEmpty()) << rcClient.Width() << " x " << rcClient.Height();
        SetClientSize(dlg, 800, 500);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList), (Place{594, 3, 200, 424}));
        EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), (Place{3, 3, 588, 424}));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Light pixels of the main window's own surface in rc: the labels' white text.
int LightPixels(HWND hWnd, const CRect& rc) {
    const HDC hDC = GetDC(hWnd);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (GetGValue(GetPixel(hDC, x, y)) > 128)
                ++n;
    ReleaseDC(hWnd, hDC);
    return n;
}

// After a size change the next paint shows the status texts in the strip at their new places.
TEST(MainWindowLayout, StatusTextsPaintAtTheirPlacesAfterAResize) {
    DecoderScenario scenario(FakeVariant::All, std::nullopt);
    const std::string stFile = scenario.MakeFile("cam.mpg");
    setenv("VIMBRA_FAKE_LENGTH_SEC", "3725", 1);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
        dlg.DoPlay();
        dlg.m_iSpeed = 1;
        dlg.ShowSpeed();
        SetClientSize(dlg, 800, 500);
        dlg.Invalidate(TRUE);
        dlg.UpdateWindow();
        Settle();
        const HWND hWnd = dlg.GetSafeHwnd();
        EXPECT_GT(LightPixels(hWnd, CRect(3, 484, 100, 499)), 20) << "no state text";
        EXPECT_GT(LightPixels(hWnd, CRect(680, 484, 700, 499)), 5) << "no speed text";
        EXPECT_GT(LightPixels(hWnd, CRect(705, 484, 797, 499)), 40) << "no time text";
        // Between the texts, and above them, the strip stays black.
        EXPECT_EQ(LightPixels(hWnd, CRect(100, 482, 680, 500)), 0);
        EXPECT_EQ(LightPixels(hWnd, CRect(700, 482, 705, 500)), 0);
        EXPECT_EQ(LightPixels(hWnd, CRect(0, 482, 800, 484)), 0);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    unsetenv("VIMBRA_FAKE_LENGTH_SEC");
}

// A size change while the window initialises, before its button bar exists (the stored
// rectangle, the maximising), places nothing; the initialisation lays out afterwards.
class EarlySizeDlg : public TestVimbraDlg {
public:
    using TestVimbraDlg::TestVimbraDlg;
    int m_nEarlySizes = 0;
    Place m_videoBefore{}, m_videoAfter{};

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVimbraDlg::DoDataExchange(pDX);
        if (m_ToolBar.GetSafeHwnd() != nullptr || m_Video.GetSafeHwnd() == nullptr)
            return;
        m_Video.MoveWindow(11, 12, 13, 14);
        m_videoBefore = PlaceOf(*this, m_Video);
        SetClientSize(*this, 640, 480);
        m_videoAfter = PlaceOf(*this, m_Video);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE && m_ToolBar.GetSafeHwnd() == nullptr)
            ++m_nEarlySizes;
        return TestVimbraDlg::WindowProc(message, wParam, lParam);
    }
};

TEST(MainWindowLayout, SizeChangeBeforeTheButtonBarExistsMovesNothing) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    EarlySizeDlg dlg([&](TestVimbraDlg& dlg) {
        // The initialisation's own layout, at the new size, beside the pane.
        CRect rcPane;
        dlg.m_PlayList.GetWindowRect(&rcPane);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), (Place{3, 3, 640 - rcPane.Width() - 12, 404}));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    EXPECT_GT(dlg.m_nEarlySizes, 0) << "no size change reached the window while it initialised";
    EXPECT_EQ(dlg.m_videoBefore, (Place{11, 12, 13, 14}));
    EXPECT_EQ(dlg.m_videoAfter, dlg.m_videoBefore);
}

} // namespace
