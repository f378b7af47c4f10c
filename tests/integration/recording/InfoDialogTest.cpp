// The recording's information dialog in the real main window with fake decoder libraries: its
// facts, its background work (the hash against sha256sum, the check's events, the stop), its
// fields and its copy.
#include "DialogSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

std::string ClipboardText(HWND hOwner) {
    std::string st;
    if (!OpenClipboard(hOwner))
        return st;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            st = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return st;
}

// The facts, the hash against sha256sum and the check's events arrive while the dialog is up;
// the folder's correction set in it applies to the main window's clock and goes to
// Options.ini, never beside the recording; "Копировать" copies the list's text.
TEST(InfoDialog, ShowsTheFactsAndTheBackgroundWorkAndSetsTheFolder) {
    Day day;
    day.scenario.SetMediaInfo("c.zlk", "start=1797764400000 length=90000 size=1920x1080 "
                                       "interlaced=1 sound=8000/1 check_ms=400 "
                                       "events=gap:10000:1000:250,repeat:20000:0:500");
    const std::string stC = day.scenario.MakeFile("rec/c.zlk", 3 * 1024 * 1024 + 7);
    const std::string stFolder = fs::canonical(day.scenario.Path("rec")).string();
    bool bInsideRan = false;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(dlg.m_PlayList.AddFile(stC.c_str(), TRUE));
            Reach(dlg, PlayState::Playing, stC);
            WhileModal(dlg, [&] {
                bInsideRan = true;
                CancelAtExit cancel{dlg.GetSafeHwnd()};
                const HWND hDlg = ShownDialog();
                ASSERT_NE(hDlg, dlg.GetSafeHwnd());
                EXPECT_EQ(WindowTextOf(hDlg), "Сведения о записи");
                // The bar moves while the check runs: the dialog is not held up by it.
                std::vector<int> positions;
                ASSERT_TRUE(VpPumpUntilFn(
                    [&] {
                        const int n = static_cast<int>(
                            SendMessageA(GetDlgItem(hDlg, IDC_INFO_PROGRESS), PBM_GETPOS, 0, 0));
                        if (positions.empty() || positions.back() != n)
                            positions.push_back(n);
                        // The work's end comes after its last line.
                        return HasLine(hDlg, "Проверка времени: нарушений: 2") &&
                               !IsWindowEnabled(GetDlgItem(hDlg, IDC_INFO_STOP_WORK));
                    },
                    5000))
                    << Joined(ListLines(hDlg));
                EXPECT_GT(positions.size(), 3u);
                EXPECT_EQ(positions.back(), 1000);
                ASSERT_EQ(Sha256sum(stC).size(), 64u);
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDC_INFO_STOP_WORK)));
                for (const std::string& st :
                     {std::string("Файл: ") + stC, std::string("Размер: 3 145 735 байт"),
                      std::string("Видео: fakevideo, 1920x1080, 25 кадр/с"),
                      std::string("Чересстрочное: да"),
                      std::string("Звук: fakeaudio, 8000 Гц, каналов: 1"),
                      std::string("Начало записи: 20.12.2026 14:00:00.000 (из заголовка записи)"),
                      std::string("Конец записи: 20.12.2026 14:01:30.000"),
                      std::string("SHA-256: ") + Sha256sum(stC),
                      std::string("  Разрыв 00:00:01.000 на +00:00:10.000 (20.12.2026 "
                                  "14:00:10.000), кадр 250"),
                      std::string("  Повтор времени на +00:00:20.000")})
                    EXPECT_TRUE(HasLine(hDlg, st)) << st << "\n" << Joined(ListLines(hDlg));

                // The recorder is 3 min 12 s fast and names its files in UTC.
                SetDlgItemTextA(hDlg, IDC_INFO_ERROR, "+00:03:12");
                SetDlgItemTextA(hDlg, IDC_INFO_ZONE, "UTC");
                Click(hDlg, IDC_INFO_APPLY);
                EXPECT_TRUE(HasLine(hDlg, "Поправка часов папки: +00:03:12.000"));
                EXPECT_TRUE(HasLine(hDlg, "Начало записи: 20.12.2026 13:56:48.000"));
                EXPECT_EQ(dlg.m_Options.Get().GetFolderClock(stFolder),
                          (FolderClock{192000, {false, 0}}));
                EXPECT_NE(dlg.m_ClockLabel.GetText().str().find("(испр.)"), std::string::npos);

                Click(hDlg, IDC_INFO_COPY);
                EXPECT_EQ(ClipboardText(hDlg), Joined(ListLines(hDlg)));
                Click(hDlg, IDCANCEL);
                EXPECT_FALSE(IsWindowVisible(hDlg));
            });
            Command(dlg, ID_RECORDING_INFO);
        },
        [&](TestVimbraDlg& dlg) {
            EndDialogAtExit end{dlg};
            ASSERT_TRUE(bInsideRan);
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_TRUE(fs::is_regular_file(day.scenario.Path("Options.ini")));
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(day.scenario.Path("rec")))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"a.zlk", "b.zlk", "c.zlk"}));
        }});
    dlg.m_nWatchdogMs = 15000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// "Остановить" cancels the check under way; a field that cannot be read is named in a box and
// nothing is set; a start set by hand is the clock's, marked so.
TEST(InfoDialog, StopsTheWorkRefusesBadFieldsAndTakesAStartByHand) {
    Day day;
    day.scenario.SetMediaInfo("x.mpg", "length=90000 check_ms=5000");
    const std::string stX = day.scenario.MakeFile("rec/x.mpg");
    const std::string stFolder = fs::canonical(day.scenario.Path("rec")).string();
    bool bInsideRan = false;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            Reach(dlg, PlayState::Paused, stX);
            EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "");
            WhileModal(dlg, [&] {
                bInsideRan = true;
                CancelAtExit cancel{dlg.GetSafeHwnd()};
                const HWND hDlg = ShownDialog();
                ASSERT_NE(hDlg, dlg.GetSafeHwnd());
                EXPECT_TRUE(HasLine(hDlg, "Начало записи: неизвестно"));
                ASSERT_TRUE(VpPumpUntilFn(
                    [&] { return HasLine(hDlg, "Проверка времени: вычисляется"); }, 5000));
                Click(hDlg, IDC_INFO_STOP_WORK);
                ASSERT_TRUE(VpPumpUntilFn(
                    [&] { return HasLine(hDlg, "Проверка времени: отменено"); }, 3000))
                    << Joined(ListLines(hDlg));

                MessageBoxSeen seen;
                MessageBoxes boxes(seen);
                struct {
                    int nField;
                    const char* pszText;
                    const char* pszBox;
                } bad[] = {{IDC_INFO_ERROR, "3 минуты", "Поправка не распознана."},
                           {IDC_INFO_ZONE, "+15:00", "Пояс не распознан."},
                           {IDC_INFO_START, "14:32:05", "Начало не распознано."}};
                for (const auto& b : bad) {
                    SetDlgItemTextA(hDlg, b.nField, b.pszText);
                    Click(hDlg, IDC_INFO_APPLY);
                    EXPECT_EQ(seen.stText.rfind(b.pszBox, 0), 0u) << seen.stText;
                    EXPECT_EQ(GetDlgCtrlID(GetFocus()), b.nField);
                    SetDlgItemTextA(hDlg, b.nField, "");
                }
                EXPECT_EQ(seen.nShown, 3);
                EXPECT_FALSE(fs::exists(day.scenario.Path("Options.ini")));

                SetDlgItemTextA(hDlg, IDC_INFO_START, "20.12.2026 14:32:05.120");
                // Enter in a field applies it.
                SendMessageA(hDlg, WM_COMMAND, IDOK, 0);
                EXPECT_TRUE(IsWindowVisible(hDlg));
                EXPECT_TRUE(
                    HasLine(hDlg, "Начало записи: 20.12.2026 14:32:05.120 (задано вручную)"));
                EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "20.12.2026 14:32:05.120");
                Click(hDlg, IDCANCEL);
            });
            Command(dlg, ID_RECORDING_INFO);
        },
        [&](TestVimbraDlg& dlg) {
            EndDialogAtExit end{dlg};
            ASSERT_TRUE(bInsideRan);
            // Kept for the path this run: open again, the clock is the hand's.
            dlg.CloseMediaFile();
            ASSERT_TRUE(dlg.OpenMediaFile(stX.c_str()));
            EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "20.12.2026 14:32:05.120");
        }});
    dlg.m_nWatchdogMs = 15000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
