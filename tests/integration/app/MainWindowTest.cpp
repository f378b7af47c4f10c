// The real main window, created in-process from its template under the offscreen backend,
// with fake decoder libraries in a scenario folder: what it shows, how it loads and binds
// the decoder table, what ends it, and how it paints.
#include "DecoderScenario.h"
#include "IconFile.h"
#include "ModalRun.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace vimbra::test;
using namespace std::string_literals;

namespace {

// The template font's base units at the test screen's 96 dpi, as docs/platform.md gives them.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

// The buffer starts zeroed, so a call that writes nothing gives an empty string. Texts longer than
// 255 bytes come back cut.
std::string WindowText(HWND hWnd) {
    char sz[256] = {};
    GetWindowTextA(hWnd, sz, sizeof sz);
    return sz;
}

std::string ClassName(HWND hWnd) {
    char sz[128] = {};
    GetClassNameA(hWnd, sz, sizeof sz);
    return sz;
}

// Looks up by position, since popups and separators have no command of their own to search by.
std::string MenuText(HMENU hMenu, int nPos) {
    char sz[128] = {};
    GetMenuStringA(hMenu, nPos, sz, sizeof sz, MF_BYPOSITION);
    return sz;
}

struct MenuItem {
    std::string stText; // empty for a separator
    // Not compared for a separator; the table writes 0 there.
    UINT nCommand;
};
struct MenuPopup {
    std::string stText;
    std::vector<MenuItem> items;
};

// The checks run as a step inside the dialog's modal loop, because the window and its controls
// exist only while Run is active. No decoder library is in the folder, so nothing here depends on
// one.
TEST(MainWindow, ShowsTitleIconMenuAndControls) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([](TestVimbraDlg& dlg) {
        const HWND hWnd = dlg.GetSafeHwnd();
        EXPECT_EQ(WindowText(hWnd), "Vimbra");
        EXPECT_TRUE(IsWindowVisible(hWnd));
        ASSERT_NE(dlg.m_hIcon, nullptr);
        // The big, small and drag icons are all expected to be the one handle the dialog keeps in
        // m_hIcon.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hWnd, WM_GETICON, ICON_BIG, 0)),
                  dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hWnd, WM_GETICON, ICON_SMALL, 0)),
                  dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hWnd, WM_QUERYDRAGICON, 0, 0)), dlg.m_hIcon);

        // Texts include the & of the access key and the shortcut after the tab. Commands written
        // as numbers pin the value itself, so renumbering one fails here, while those given by
        // name follow their constant.
        const std::vector<MenuPopup> expected = {
            {"&Файл", {{"&Открыть...", 32772}, {"&Закрыть", 32774}, {"", 0}, {"&Выход", 32777}}},
            {"&Вид", {{"&Плэйлист", 32785}, {"", 0}, {"Пропорция &3x4", 32795}}},
            // Beyond the two specified popups: examining the picture, the keys after the tab.
            {"&Изображение",
             {{"&Увеличить\t+", ID_IMAGE_ZOOM_IN},
              {"У&меньшить\t-", ID_IMAGE_ZOOM_OUT},
              {"&Весь кадр\t0", ID_IMAGE_ZOOM_WHOLE},
              {"", 0},
              {"&Точное увеличение", ID_IMAGE_ZOOM_EXACT},
              {"&Сглаженное увеличение", ID_IMAGE_ZOOM_SMOOTH},
              {"", 0},
              {"&Настройка изображения...", ID_IMAGE_ADJUST},
              {"Устранение &чересстрочности", ID_IMAGE_DEINTERLACE},
              {"", 0},
              {"С&ледующий кадр\t.", ID_IMAGE_NEXT_FRAME},
              {"&Предыдущий кадр\t,", ID_IMAGE_PREV_FRAME}}},
            {"&Запись",
             {{"&Перейти к времени...\tCtrl+G", 32850},
              {"&Сведения о записи...", 32851},
              {"", 0},
              {"&Начало фрагмента\t[", ID_RECORDING_MARK_IN},
              {"&Конец фрагмента\t]", ID_RECORDING_MARK_OUT},
              {"&Экспорт кадра...\tCtrl+E", ID_RECORDING_EXPORT_FRAME},
              {"Экспорт &фрагмента...", ID_RECORDING_EXPORT_CLIP}}},
        };
        const HMENU hMenu = GetMenu(hWnd);
        ASSERT_NE(hMenu, nullptr);
        // Checking the counts first makes an added popup or item fail, and keeps the positions
        // used below valid.
        ASSERT_EQ(GetMenuItemCount(hMenu), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].stText);
            EXPECT_EQ(MenuText(hMenu, static_cast<int>(i)), expected[i].stText);
            const HMENU hPopup = GetSubMenu(hMenu, static_cast<int>(i));
            ASSERT_NE(hPopup, nullptr);
            ASSERT_EQ(GetMenuItemCount(hPopup), static_cast<int>(expected[i].items.size()));
            for (size_t j = 0; j < expected[i].items.size(); ++j) {
                const MenuItem& item = expected[i].items[j];
                const int nPos = static_cast<int>(j);
                // A separator is recognised by its state flag. Its text and command are not
                // compared.
                const bool bSeparator =
                    (GetMenuState(hPopup, nPos, MF_BYPOSITION) & MF_SEPARATOR) != 0;
                EXPECT_EQ(bSeparator, item.stText.empty()) << "item " << j;
                if (!bSeparator) {
                    EXPECT_EQ(MenuText(hPopup, nPos), item.stText);
                    EXPECT_EQ(GetMenuItemID(hPopup, nPos), item.nCommand) << item.stText;
                }
            }
        }

        // Fetched by control id, independently of the dialog's members, so that the members can be
        // compared with them at the end.
        const HWND hSlider = GetDlgItem(hWnd, IDC_SLIDER);
        const HWND hVideo = GetDlgItem(hWnd, IDC_VIDEO);
        const HWND hBar = GetDlgItem(hWnd, IDC_SPLITTER);
        ASSERT_NE(hSlider, nullptr);
        ASSERT_NE(hVideo, nullptr);
        ASSERT_NE(hBar, nullptr);
        EXPECT_EQ(ClassName(hSlider), TRACKBAR_CLASS);
        // No recording is open yet, so there is nothing to seek in.
        EXPECT_FALSE(IsWindowEnabled(hSlider));
        // Horizontal, no tick marks, a two-sided thumb in the middle, the selection range.
        const DWORD dwSlider = static_cast<DWORD>(GetWindowLongA(hSlider, GWL_STYLE));
        // TBS_VERT is in the mask but not in the expected value, which proves it clear. Style bits
        // outside the mask are not checked.
        EXPECT_EQ(dwSlider & (TBS_VERT | TBS_NOTICKS | TBS_BOTH | TBS_ENABLESELRANGE | WS_TABSTOP),
                  static_cast<DWORD>(TBS_NOTICKS | TBS_BOTH | TBS_ENABLESELRANGE | WS_TABSTOP));
        EXPECT_EQ(SendMessageA(hSlider, TBM_GETNUMTICS, 0, 0), 0);
        CRect rcThumb, rcSlider;
        SendMessageA(hSlider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&rcThumb));
        ::GetClientRect(hSlider, &rcSlider);
        // The gaps above and below the thumb must be equal, give or take the one pixel left when
        // the spare height is odd.
        EXPECT_NEAR(rcThumb.top - rcSlider.top, rcSlider.bottom - rcThumb.bottom, 1);
        EXPECT_EQ(ClassName(hVideo), "Static");
        // The static control types are numbers in a shared bit field, not separate flags, so the
        // whole field is masked out and compared.
        EXPECT_EQ(GetWindowLongA(hVideo, GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);
        EXPECT_TRUE(GetWindowLongA(hVideo, GWL_EXSTYLE) & WS_EX_STATICEDGE);
        EXPECT_EQ(ClassName(hBar), "Static");
        EXPECT_EQ(GetWindowLongA(hBar, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
        // A nonzero result is the handle of the bitmap the bar shows, so this fails if the picture
        // was not loaded.
        EXPECT_NE(SendMessageA(hBar, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        // The data exchange bound the members to the template's controls.
        EXPECT_EQ(dlg.m_Slider.GetSafeHwnd(), hSlider);
        EXPECT_EQ(dlg.m_Video.GetSafeHwnd(), hVideo);

        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Dialog units convert by a quarter of the horizontal base unit and an eighth of the vertical one.
TEST(MainWindow, ClientAreaIsTheTemplateSizeInDialogUnits) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([](TestVimbraDlg& dlg) {
        CRect rcClient;
        dlg.GetClientRect(&rcClient);
        // 350 * 6 / 4 = 525 pixels.
        EXPECT_EQ(rcClient.Width(), MulDiv(350, kDialogBaseUnitX, 4));
        // 199 * 13 / 8 = 323.375, which MulDiv rounds to 323.
        EXPECT_EQ(rcClient.Height(), MulDiv(199, kDialogBaseUnitY, 8));
        // The window rectangle adds the frame, caption and menu bar around it.
        CRect rcWindow;
        dlg.GetWindowRect(&rcWindow);
        EXPECT_GT(rcWindow.Height(), rcClient.Height());
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// ---- The decoder table ----------------------------------------------------------------------

struct LoadCase {
    const char* pszName;
    // No value means that the library is absent from the scenario folder, which differs from one
    // that is there but fails to load.
    std::optional<FakeVariant> tarnwell, zelkor;
    std::vector<std::string> extensions; // of the records, in order
    // Contains null characters between its parts, so the cases need the s suffix: from a plain
    // literal the string would end at the first null.
    std::string stFilter;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.pszName;
}

class DecoderLoading : public testing::TestWithParam<LoadCase> {};

// Leads from a record back to the fake it was loaded from. Anything other than "mpg" is taken as
// zelkor, which holds while the table has just these two.
std::optional<FakeVariant> VariantOf(const LoadCase& c, const CString& stExtension) {
    return stExtension == "mpg" ? c.tarnwell : c.zelkor;
}

// Compares the records and the file filter with the case, then checks each record's entry points
// against what its fake library exports, and finally calls through one of them to see which
// library answers.
TEST_P(DecoderLoading, ListsLoadedLibrariesInTableOrderBoundByName) {
    const LoadCase& c = GetParam();
    DecoderScenario scenario(c.tarnwell, c.zelkor);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        std::vector<std::string> extensions;
        // The array stores untyped pointers, hence the cast. Comparing the collected list as a
        // whole checks order and count together.
        for (INT_PTR i = 0; i < dlg.m_Decoders.GetSize(); ++i)
            extensions.push_back(
                static_cast<DecoderLibrary*>(dlg.m_Decoders[i])->stExtension.str());
        EXPECT_EQ(extensions, c.extensions);
        EXPECT_EQ(dlg.m_stFilter.str(), c.stFilter);

        for (INT_PTR i = 0; i < dlg.m_Decoders.GetSize(); ++i) {
            const auto* pLib = static_cast<DecoderLibrary*>(dlg.m_Decoders[i]);
            SCOPED_TRACE(pLib->stExtension.str());
            EXPECT_NE(pLib->hModule, nullptr);
            // The fake's own export list is the reference, so a variant that exports only some
            // entry points needs no expectations of its own here.
            const std::vector<std::string> exports = FakeExports(*VariantOf(c, pLib->stExtension));
            auto exported = [&](const char* psz) {
                return std::find(exports.begin(), exports.end(), psz) != exports.end();
            };
// Expands to one check per entry point: the pointer must be set exactly when the library exports
// that name. A missing export must leave null, and a set pointer without an export is a failure
// too.
#define VIMBRA_CHECK_BOUND(name) EXPECT_EQ(pLib->name != nullptr, exported(#name)) << #name;
            DECODER_ENTRY_POINTS(VIMBRA_CHECK_BOUND)
#undef VIMBRA_CHECK_BOUND
            // The record of "mpg" calls into Tarnwell.so, that of "zlk" into zelkor.so.
            if (pLib->FileClose != nullptr) {
                // Empties the log, so that the single call below is the only one in it.
                scenario.ClearCalls();
                DecoderTagBlock block{0, 1};
                pLib->FileClose(&block);
                const auto calls = scenario.Calls();
                // Has to stop on a wrong count, because the next line reads the first call.
                ASSERT_EQ(calls.size(), 1u);
                // A non-null pointer alone would not show that it came from the right library; the
                // module name in the log does.
                EXPECT_EQ(calls[0].stModule,
                          pLib->stExtension == "mpg" ? "Tarnwell.so" : "zelkor.so");
            }
        }
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(dlg.Run(), IDCANCEL);
}

// A file that does not load gives no record and no filter entry, even though it is present. A
// library that loads but exports nothing still gets both. With no library at all the filter keeps
// its description with empty brackets and no pattern.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, DecoderLoading,
    testing::Values(
        LoadCase{"Both",
                 FakeVariant::All,
                 FakeVariant::All,
                 {"mpg", "zlk"},
                 "Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0"s},
        LoadCase{
            "OnlyZelkor", std::nullopt, FakeVariant::All, {"zlk"}, "Media files (*.zlk)\0*.zlk\0"s},
        LoadCase{"OnlyTarnwell",
                 FakeVariant::Some,
                 std::nullopt,
                 {"mpg"},
                 "Media files (*.mpg)\0*.mpg\0"s},
        LoadCase{"TarnwellFailsToLoad",
                 FakeVariant::Garbage,
                 FakeVariant::Some,
                 {"zlk"},
                 "Media files (*.zlk)\0*.zlk\0"s},
        LoadCase{"NoneFound", std::nullopt, std::nullopt, {}, "Media files ()\0"s},
        LoadCase{"ExportsNothingStillListed",
                 FakeVariant::None,
                 FakeVariant::FileOpenFails,
                 {"mpg", "zlk"},
                 "Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0"s}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.pszName; });

// The log is read after Run returns, so it covers the closing of the window as well as the start.
// Loading may look up entry points but must not call one.
TEST(DecoderLoadingCalls, StartUpCallsNoEntryPoint) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    TestVimbraDlg dlg([](TestVimbraDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    ASSERT_EQ(dlg.Run(), IDCANCEL);
    EXPECT_TRUE(scenario.Calls().empty());
}

// ---- Ending the window ----------------------------------------------------------------------

struct EndCase {
    const char* pszName;
    // Returns whether the input was delivered, which the test asserts before it waits for the
    // window to end.
    BOOL (*pfnAct)(HWND);
    // What Run must return: IDCANCEL for Escape and the close box, 0 for the menu's exit command.
    INT_PTR nResult;
};

BOOL PressEscape(HWND hWnd) {
    return VpKeyPress(hWnd, VK_ESCAPE);
}
BOOL ClickExit(HWND hWnd) {
    return VpClickMenuItem(hWnd, ID_FILE_EXIT);
}

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.pszName;
}

class EndingTheWindow : public testing::TestWithParam<EndCase> {};

// The first step notes what must outlive the window and presses Enter; the second performs the
// case's action. After Run returns, the test checks that the window and its records are gone while
// the library code can still be called.
TEST_P(EndingTheWindow, EnterDoesNothingThenTheActionEndsThroughDestruction) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    // Declared outside the steps because both values are used after the dialog has ended.
    HWND hWnd = nullptr;
    DecoderEntryPoint pFileClose = nullptr;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            hWnd = dlg.GetSafeHwnd();
            // Both records must exist, since the next line reads index 1, which is zelkor by the
            // table's order.
            ASSERT_EQ(dlg.m_Decoders.GetSize(), 2);
            // Copies the function pointer, not the record's address: the record is freed with the
            // window.
            pFileClose = static_cast<DecoderLibrary*>(dlg.m_Decoders[1])->FileClose;
            ASSERT_TRUE(VpKeyPress(hWnd, VK_RETURN));
        },
        // Runs only if the modal loop went on after handling Enter.
        [&](TestVimbraDlg&) { ASSERT_TRUE(GetParam().pfnAct(hWnd)); },
    });
    EXPECT_EQ(dlg.Run(), GetParam().nResult);
    // Had Enter closed the window, the second step would not have run and the count would be 1.
    EXPECT_EQ(dlg.m_nStepsRun, 2u) << "Enter ended the window";
    EXPECT_FALSE(IsWindow(hWnd));
    // The destruction freed the records ...
    EXPECT_EQ(dlg.m_Decoders.GetSize(), 0);
    // The pointer to the current decoder must be reset along with the records, or it would refer
    // to a freed one.
    EXPECT_EQ(dlg.m_pDecoder, nullptr);
    // ... and left the libraries loaded: their code still runs.
    ASSERT_NE(pFileClose, nullptr);
    // Drops whatever was logged while the window ended, leaving just the call below.
    scenario.ClearCalls();
    DecoderTagBlock block{0, 1};
    // Were the library unloaded, this pointer would lead to unmapped code.
    pFileClose(&block);
    // The true argument puts the module name before each entry point, which proves that zelkor
    // itself answered.
    EXPECT_EQ(FakeCallNames(scenario.Calls(), true),
              std::vector<std::string>{"zelkor.so:FileClose"});
}

INSTANTIATE_TEST_SUITE_P(Actions, EndingTheWindow,
                         testing::Values(EndCase{"Escape", &PressEscape, IDCANCEL},
                                         EndCase{"CloseBox", &VpCloseBox, IDCANCEL},
                                         EndCase{"FileExit", &ClickExit, 0}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return info.param.pszName;
                         });

// ---- Painting -------------------------------------------------------------------------------

// The window's own surface (children not composed over it).
COLORREF SurfacePixel(HWND hWnd, int x, int y) {
    const HDC hDC = GetDC(hWnd);
    const COLORREF cr = GetPixel(hDC, x, y);
    ReleaseDC(hWnd, hDC);
    return cr;
}

class MainWindowPainting : public testing::TestWithParam<bool> {};

// Both states share the strip checks. They differ only in the icon, which must be drawn when
// minimised and absent otherwise, so the same pixel count is judged in opposite ways.
TEST_P(MainWindowPainting, IconCentredWhenMinimisedAndBlackStatusStrip) {
    const bool bMinimised = GetParam();
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        const HWND hWnd = dlg.GetSafeHwnd();
        if (bMinimised) {
            dlg.ShowWindow(SW_MINIMIZE);
            Settle();
            ASSERT_TRUE(dlg.IsIconic());
        }
        // Invalidating with erase and updating at once forces a full repaint in the current state,
        // so that the pixels read below are not left over from an earlier one.
        dlg.Invalidate(TRUE);
        dlg.UpdateWindow();
        Settle();

        CRect rc;
        dlg.GetClientRect(&rc);
        // Keeps the rows counted up from the bottom, 19 at the most, inside the client area.
        ASSERT_GT(rc.Height(), 40);
        // The strip: the bottom 18 rows, the full width, black; the row above is not.
        for (int x : {0, rc.Width() / 2, rc.Width() - 1}) {
            // The strip's first and last rows, at the left edge, middle and right edge. In a
            // client area 323 high they are rows 305 and 322, and row 304 must not be black.
            EXPECT_EQ(SurfacePixel(hWnd, x, rc.bottom - 18), RGB(0, 0, 0)) << x;
            EXPECT_EQ(SurfacePixel(hWnd, x, rc.bottom - 1), RGB(0, 0, 0)) << x;
        }
        EXPECT_NE(SurfacePixel(hWnd, 0, rc.bottom - 19), RGB(0, 0, 0));

        const IconImage icon = ReadIconFile(VIMBRA_ICON_FILE);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        // The comparison is pixel for pixel, so it only works if the system's icon size equals the
        // file's and no scaling takes place.
        ASSERT_EQ(cxIcon, icon.nWidth);
        ASSERT_EQ(cyIcon, icon.nHeight);
        // The + 1 rounds an odd gap up, and the painted position must round the same way. For a
        // 32-pixel icon in 525 x 323 the corner is (247, 146).
        const int x0 = (rc.Width() - cxIcon + 1) / 2;
        const int y0 = (rc.Height() - cyIcon + 1) / 2;
        int nMatching = 0;
        int nOpaque = 0;
        for (int y = 0; y < icon.nHeight; ++y) {
            for (int x = 0; x < icon.nWidth; ++x) {
                // Transparent pixels show the background, so they tell nothing about whether the
                // icon was drawn.
                if (!icon.Opaque(x, y))
                    continue;
                ++nOpaque;
                if (SurfacePixel(hWnd, x0 + x, y0 + y) == icon.Pixel(x, y))
                    ++nMatching;
            }
        }
        // Drawn means that every opaque pixel matches. When it is not drawn some may still equal
        // the background by chance, so the limit there is under half rather than zero.
        if (bMinimised)
            EXPECT_EQ(nMatching, nOpaque) << "the icon is not drawn at (" << x0 << "," << y0 << ")";
        else
            EXPECT_LT(nMatching, nOpaque / 2) << "the icon is drawn although not minimised";
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(States, MainWindowPainting, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Minimised" : "Normal";
                         });

} // namespace
