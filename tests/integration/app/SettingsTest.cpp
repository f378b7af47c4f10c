// Settings.dat in the real main window: what one run leaves, the next one finds; a damaged
// file applies nothing; the View menu's marks and the greyed Close follow what is loaded.
#include "DecoderScenario.h"
#include "ModalRun.h"
#include "WindowPlaces.h"
#include "app/Settings.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

std::vector<BYTE> ReadSettingsFile() {
    std::ifstream in("Settings.dat", std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteSettingsFile(const std::vector<BYTE>& bytes) {
    std::ofstream("Settings.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

SettingsRecord Decoded(const std::vector<BYTE>& bytes) {
    SettingsRecord record;
    EXPECT_TRUE(DecodeSettings(bytes.data(), bytes.size(), record));
    return record;
}

CRect WindowRect(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
}

int PaneWidth(CVimbraDlg& dlg) {
    return WindowRect(dlg.m_PlayList).Width();
}

// One run of the window: its steps, then closing it with Escape as a user does.
void RunWindow(std::function<void(TestVimbraDlg&)> step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        step(dlg);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

enum class Leave { Normal, Maximised, Minimised };

struct RoundTripCase {
    const char* pszName;
    Leave leave;
    bool bHidePlayList, b3x4, bSound;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.pszName;
}

class SettingsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The window is moved, sized and its pane widened, then left as the case says; the next run
// comes back with the same restored rectangle, state, pane width and options.
TEST_P(SettingsRoundTrip, TheNextRunFindsWhatThisOneLeft) {
    const RoundTripCase& c = GetParam();
    DecoderScenario scenario(std::nullopt, std::nullopt);
    const CRect rcStored(40, 30, 40 + 700, 30 + 520);
    const int nPane = 240;
    RunWindow([&](TestVimbraDlg& dlg) {
        dlg.MoveWindow(&rcStored, TRUE);
        Settle();
        dlg.m_PlayList.MoveWindow(0, 0, nPane, 0, TRUE);
        dlg.LayoutControls();
        if (c.bHidePlayList)
            dlg.OnViewPlayList();
        dlg.m_Video.m_b3x4 = c.b3x4;
        dlg.m_bSound = c.bSound;
        if (c.leave == Leave::Maximised)
            dlg.ShowWindow(SW_SHOWMAXIMIZED);
        else if (c.leave == Leave::Minimised)
            dlg.ShowWindow(SW_SHOWMINIMIZED);
        Settle();
    });
    const std::vector<BYTE> bytes = ReadSettingsFile();
    ASSERT_EQ(bytes.size(), kSettingsBytes);
    const SettingsRecord stored = Decoded(bytes);
    EXPECT_EQ(CRect(stored.rcPos), rcStored);
    EXPECT_EQ(stored.bMaximized, c.leave == Leave::Maximised);
    EXPECT_EQ(stored.iPlayListWidth, nPane);
    EXPECT_EQ(stored.bShowPlayList, !c.bHidePlayList);

    RunWindow([&](TestVimbraDlg& dlg) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        dlg.GetWindowPlacement(&wp);
        EXPECT_EQ(CRect(wp.rcNormalPosition), rcStored);
        EXPECT_EQ(IsZoomed(dlg.m_hWnd) != FALSE, c.leave == Leave::Maximised);
        EXPECT_EQ(dlg.IsIconic(), FALSE);
        EXPECT_EQ(PaneWidth(dlg), nPane);
        EXPECT_EQ(dlg.m_PlayList.m_bShowPlayList, !c.bHidePlayList);
        EXPECT_EQ(dlg.m_PlayList.IsWindowVisible() != FALSE, !c.bHidePlayList);
        EXPECT_EQ(dlg.m_XSplitter.IsWindowVisible() != FALSE, !c.bHidePlayList);
        EXPECT_EQ(dlg.m_Video.m_b3x4 != FALSE, c.b3x4);
        EXPECT_EQ(dlg.m_bSound != FALSE, c.bSound);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRoundTrip,
    testing::Values(RoundTripCase{"Normal", Leave::Normal, false, false, false},
                    RoundTripCase{"MaximisedOverItsRestoredRectangle", Leave::Maximised, false,
                                  true, true},
                    RoundTripCase{"MinimisedComesBackNormal", Leave::Minimised, false, false, true},
                    RoundTripCase{"PlayListHiddenKeepsItsWidth", Leave::Normal, true, true, false}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.pszName; });

// What the window looks like with no Settings.dat at all.
struct Defaults {
    CRect rcWindow;
    int nPane = 0;
};

Defaults DefaultLook() {
    Defaults d;
    fs::remove("Settings.dat");
    RunWindow([&](TestVimbraDlg& dlg) {
        d.rcWindow = WindowRect(dlg);
        d.nPane = PaneWidth(dlg);
        EXPECT_TRUE(dlg.m_PlayList.m_bShowPlayList);
        EXPECT_FALSE(dlg.m_Video.m_b3x4);
        EXPECT_FALSE(dlg.m_bSound);
    });
    return d;
}

std::vector<BYTE> Record(RECT rc, int nPane, BYTE bShow = 1, BYTE b3x4 = 1, BYTE bSound = 1) {
    SettingsRecord r;
    r.rcPos = rc;
    r.iPlayListWidth = nPane;
    r.bShowPlayList = bShow;
    r.b3x4 = b3x4;
    r.bSound = bSound;
    const auto bytes = EncodeSettings(r);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// A file too short, or holding values that cannot stand, never places the window where the
// bytes happen to say.
TEST(SettingsFile, ShortOrDamagedFilesKeepTheDefaults) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    const Defaults d = DefaultLook();
    const std::vector<BYTE> whole = Record({50, 60, 750, 560}, 200);
    for (size_t n : {size_t(0), size_t(1), size_t(16), size_t(23)}) {
        SCOPED_TRACE(n);
        WriteSettingsFile(std::vector<BYTE>(whole.begin(), whole.begin() + long(n)));
        RunWindow([&](TestVimbraDlg& dlg) {
            EXPECT_EQ(WindowRect(dlg).Size(), d.rcWindow.Size());
            EXPECT_EQ(PaneWidth(dlg), d.nPane);
            EXPECT_FALSE(dlg.m_Video.m_b3x4);
            EXPECT_FALSE(dlg.m_bSound);
        });
    }
    // A rectangle of no size keeps the template's geometry; the other values still apply.
    WriteSettingsFile(Record({300, 300, 300, 100}, 150));
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(WindowRect(dlg).Size(), d.rcWindow.Size());
        EXPECT_EQ(PaneWidth(dlg), 150);
        EXPECT_TRUE(dlg.m_Video.m_b3x4);
    });
    // A negative width counts as none.
    WriteSettingsFile(Record({50, 60, 750, 560}, -2000000000));
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(PaneWidth(dlg), 0);
        CRect rcVideo;
        dlg.m_Video.GetWindowRect(&rcVideo);
        EXPECT_GT(rcVideo.Width(), 0);
    });
}

// Settings.dat written as a new file has the mode the user's umask gives; rewritten, it keeps
// the mode the user gave it.
TEST(SettingsFile, ANewFileHasTheUmasksModeARewrittenOneKeepsItsOwn) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        std::remove("Settings.dat");
        const mode_t saved = umask(mask);
        RunWindow([](TestVimbraDlg&) {});
        struct stat st {};
        ASSERT_EQ(stat("Settings.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        chmod("Settings.dat", 0640);
        RunWindow([](TestVimbraDlg&) {});
        umask(saved);
        ASSERT_EQ(stat("Settings.dat", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0640));
        EXPECT_EQ(ReadSettingsFile().size(), 24u);
    }
}

// A rectangle left on a screen no longer there comes back onto the primary one, at its size.
TEST(SettingsFile, ARectangleOffEveryScreenComesBackOntoThePrimaryOne) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    WriteSettingsFile(Record({-9000, -7000, -9000 + 640, -7000 + 480}, 180));
    RunWindow([&](TestVimbraDlg& dlg) {
        const CRect rc = WindowRect(dlg);
        EXPECT_EQ(rc.Size(), CSize(640, 480));
        EXPECT_NE(MonitorFromRect(&rc, MONITOR_DEFAULTTONULL), nullptr) << "still off screen";
    });
}

std::string Text(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " - " +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom);
}

// A rectangle larger than the screen, or partly off it, comes back inside the work area: its
// size cut to the area's, its place moved no further than needed.
TEST(SettingsFile, ARectangleIsFittedIntoTheWorkArea) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    const RECT rcCorner{0, 0, 1, 1};
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromRect(&rcCorner, MONITOR_DEFAULTTOPRIMARY), &mi));
    const CRect rcWork(mi.rcWork);
    const struct {
        RECT rcStored, rcExpected;
    } cases[] = {
        {{10, 20, 10 + 30000, 20 + 390}, {0, 20, rcWork.right, 20 + 390}},
        {{0, 0, 100000, 100000}, rcWork},
        {{-2000000000, -2000000000, 2000000000, 2000000000}, rcWork},
        {{INT_MIN, 0, INT_MAX, 500}, {0, 0, rcWork.right, 500}},
        {{rcWork.right - 300, 40, rcWork.right + 340, 40 + 480},
         {rcWork.right - 640, 40, rcWork.right, 40 + 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.rcStored));
        WriteSettingsFile(Record(c.rcStored, 180));
        RunWindow([&](TestVimbraDlg& dlg) {
            EXPECT_EQ(Text(WindowRect(dlg)), Text(c.rcExpected));
            EXPECT_EQ(PaneWidth(dlg), 180);
        });
    }
}

// A Settings.dat that is a FIFO is no settings: the window comes up with the defaults at once
// (not once something writes into the FIFO), and the FIFO is still there after the run.
TEST(SettingsFile, AFifoIsReadAsAbsentAndLeftAlone) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    const Defaults d = DefaultLook();
    fs::remove("Settings.dat");
    ASSERT_EQ(mkfifo("Settings.dat", 0644), 0);
    // A reader stuck in open() is let go with an end of file after a few seconds, so that a
    // fault fails the test instead of hanging it.
    std::atomic<bool> bDone{false}, bReleased{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!bDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::chrono::steady_clock::now() < until)
                continue;
            const int fd = open("Settings.dat", O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                bReleased = true;
                close(fd);
            }
        }
    });
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(WindowRect(dlg).Size(), d.rcWindow.Size());
        EXPECT_EQ(PaneWidth(dlg), d.nPane);
        dlg.MoveWindow(10, 10, 700, 500, TRUE);
    });
    bDone = true;
    watchdog.join();
    EXPECT_FALSE(bReleased) << "the window waited for a writer to the FIFO";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("Settings.dat"))) << "the FIFO was replaced";
    fs::remove("Settings.dat");
}

// A Settings.dat made read-only is applied, and left as it is at exit: bytes and mode.
TEST(SettingsFile, AReadOnlyFileIsAppliedAndLeftAsItIs) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    const std::vector<BYTE> frozen = Record({50, 60, 750, 560}, 200, 1, 1, 0);
    WriteSettingsFile(frozen);
    fs::permissions("Settings.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(WindowRect(dlg), CRect(50, 60, 750, 560));
        EXPECT_TRUE(dlg.m_Video.m_b3x4);
        dlg.MoveWindow(10, 10, 640, 480, TRUE);
        dlg.m_Video.m_b3x4 = FALSE;
        Settle();
    });
    EXPECT_EQ(ReadSettingsFile(), frozen);
    EXPECT_EQ(fs::status("Settings.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions("Settings.dat", fs::perms::owner_read | fs::perms::owner_write);
}

// The View popup's marks follow the values loaded; Close is greyed while nothing is open.
TEST(SettingsFile, TheMenuShowsWhatWasLoaded) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    for (BYTE bShow : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(int(bShow));
        WriteSettingsFile(Record({50, 60, 750, 560}, 200, bShow, BYTE(!bShow), 0));
        RunWindow([&](TestVimbraDlg& dlg) {
            BOOL bEnabled = FALSE, bChecked = FALSE;
            ASSERT_TRUE(VpOpenMenuBarPopup(dlg.GetSafeHwnd(), 0));
            ASSERT_TRUE(VpGetPopupMenuItemState(ID_FILE_CLOSE_MEDIA, &bEnabled, &bChecked));
            EXPECT_FALSE(bEnabled) << "Close while nothing is open";
            ASSERT_TRUE(VpChoosePopupMenuItem(0));
            Settle();
            ASSERT_TRUE(VpOpenMenuBarPopup(dlg.GetSafeHwnd(), 1));
            ASSERT_TRUE(VpGetPopupMenuItemState(ID_VIEW_PLAYLIST, &bEnabled, &bChecked));
            EXPECT_EQ(bChecked != FALSE, bShow != 0);
            ASSERT_TRUE(VpGetPopupMenuItemState(ID_VIEW_3X4, &bEnabled, &bChecked));
            EXPECT_EQ(bChecked != FALSE, bShow == 0);
            // Choosing the playlist item switches the pane and, next time, the mark.
            ASSERT_TRUE(VpChoosePopupMenuItem(ID_VIEW_PLAYLIST));
            Settle();
            EXPECT_EQ(dlg.m_PlayList.IsWindowVisible() != FALSE, bShow == 0);
            ASSERT_TRUE(VpOpenMenuBarPopup(dlg.GetSafeHwnd(), 1));
            ASSERT_TRUE(VpGetPopupMenuItemState(ID_VIEW_PLAYLIST, &bEnabled, &bChecked));
            EXPECT_EQ(bChecked != FALSE, bShow == 0);
            ASSERT_TRUE(VpChoosePopupMenuItem(0));
            Settle();
        });
    }
}

} // namespace
