// The recording's information dialog with the real decoder libraries: the timing check finds
// the hole cut out of a recording (ffmpeg drops a second of pictures, keeping the others'
// times; `zlk convert` makes a zlk of it with a start), at its position and recording time,
// and reports nothing on the clean samples of both formats; the hash is sha256sum's.
#include "ModalRun.h"
#include "ProgramFolder.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

// Work to be done while a modal dialog is up. Information fills it and arms a timer, and RunInside
// empties it, so a filled function runs once.
std::function<void()> g_inside;

// The timer is killed before the work starts: the work pumps messages, and a timer still armed
// would fire into it again. The global is moved out and then reset, since a moved-from
// std::function has no specified content.
void CALLBACK RunInside(HWND hWnd, UINT, UINT_PTR nID, DWORD) {
    KillTimer(hWnd, nID);
    const std::function<void()> fn = std::move(g_inside);
    g_inside = {};
    if (fn)
        fn();
}

// Climbs from the focused control to the first window without WS_CHILD, which is the top-level
// window holding the focus. Gives null when no window of this thread has the focus.
HWND ShownDialog() {
    HWND h = GetFocus();
    while (h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) != 0)
        h = GetParent(h);
    return h;
}

// Reads column 0 afresh on each call, so a polling caller sees lines the dialog has rewritten
// since.
std::vector<std::string> ListLines(HWND hDlg) {
    auto* pList = static_cast<CListCtrl*>(CWnd::FromHandle(GetDlgItem(hDlg, IDC_INFO_LIST)));
    std::vector<std::string> lines;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        lines.push_back(pList->GetItemText(i, 0).str());
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string st;
    for (const std::string& line : lines)
        st += line + "\n";
    return st;
}

// Matches the start of a line: rfind with position 0 can only match there. Callers thus leave out
// the variable tail of a line.
bool HasLine(HWND hDlg, const std::string& stStart) {
    for (const std::string& st : ListLines(hDlg))
        if (st.rfind(stStart, 0) == 0)
            return true;
    return false;
}

// sha256sum prints 64 hex digits before the file name, so 64 bytes are the digest. The path goes
// to the shell in single quotes: blanks are fine, a single quote in it is not.
std::string Sha256sum(const std::string& stPath) {
    FILE* p = popen(("sha256sum '" + stPath + "'").c_str(), "r");
    if (p == nullptr)
        return {};
    char out[65] = {};
    const size_t n = fread(out, 1, 64, p);
    pclose(p);
    return std::string(out, n);
}

class InfoEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        const char* psz = std::getenv("TZ");
        // Tells an unset TZ from an empty one, so that TearDown can restore either.
        m_bHad = psz != nullptr;
        m_stOld = psz ? psz : "";
        // POSIX counts the offset westward, so MSK-3 is UTC+3: 11:32:05.120 UTC reads
        // 14:32:05.120. tzset makes the C library take up the change.
        setenv("TZ", "MSK-3", 1);
        tzset();
        m_folder = std::make_unique<ProgramFolder>();
        // The process id keeps test processes running at the same time out of each other's folder.
        m_stWork =
            (fs::temp_directory_path() / ("vimbra-info-e2e." + std::to_string(getpid()))).string();
        fs::create_directories(m_stWork);
    }
    void TearDown() override {
        fs::remove_all(m_stWork);
        m_folder.reset();
        if (m_bHad)
            setenv("TZ", m_stOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The dialog's lines once its work is done, and the SHA-256 line checked on the way.
    std::vector<std::string> Information(const std::string& stPath) {
        std::vector<std::string> lines;
        TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
            EndDialogAtExit end{dlg};
            ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
            ASSERT_TRUE(dlg.OpenMediaFile(stPath.c_str()));
            // The captures by reference stay valid because the work runs inside the SendMessage
            // below, before this step returns.
            g_inside = [&] {
                const HWND hDlg = ShownDialog();
                ASSERT_NE(hDlg, dlg.GetSafeHwnd());
                EXPECT_TRUE(VpPumpUntilFn(
                    [&] {
                        // A disabled stop button alone does not prove the end: the timing line
                        // must also have left its "waiting" and "being computed" texts.
                        return !IsWindowEnabled(GetDlgItem(hDlg, IDC_INFO_STOP_WORK)) &&
                               !HasLine(hDlg, "Проверка времени: ожидает") &&
                               !HasLine(hDlg, "Проверка времени: вычисляется");
                    },
                    15000))
                    << Joined(ListLines(hDlg));
                EXPECT_TRUE(HasLine(hDlg, "SHA-256: " + Sha256sum(stPath)))
                    << Joined(ListLines(hDlg));
                // Copied before the cancel below, as the list goes away with its dialog.
                lines = ListLines(hDlg);
                SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
            };
            // Armed before the command is sent: SendMessage returns only after the modal dialog
            // has closed, so nothing after it could drive the dialog.
            SetTimer(dlg.GetSafeHwnd(), 0x7E59, 100, &RunInside);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_RECORDING_INFO, 0), 0);
        });
        dlg.m_nWatchdogMs = 30000;
        EXPECT_EQ(dlg.Run(), IDCANCEL);
        return lines;
    }

    std::string m_stWork;

private:
    std::unique_ptr<ProgramFolder> m_folder;
    bool m_bHad = false;
    std::string m_stOld;
};

bool Has(const std::vector<std::string>& lines, const std::string& stStart) {
    for (const std::string& st : lines)
        if (st.rfind(stStart, 0) == 0)
            return true;
    return false;
}

TEST_F(InfoEndToEnd, TheCheckFindsTheHoleCutOutOfARecording) {
    const std::string stCut = m_stWork + "/cut.mkv", stZlk = m_stWork + "/cam3_cut.zlk";
    // At 25 pictures a second, between(t,4,5) includes both ends and drops 26 pictures, 4.00 to
    // 5.00 s. Passthrough keeps the remaining times; a constant rate would fill the hole with
    // repeats.
    const std::string stMake =
        std::string("ffmpeg -v error -y -i '") + VIMBRA_E2E_CLOCK_MPG +
        "' -an -vf \"select='not(between(t,4,5))'\" -fps_mode passthrough -c:v libx264 "
        "-preset ultrafast -g 25 '" +
        stCut + "' && '" + VIMBRA_BIN + "/zlk' convert '" + stCut + "' '" + stZlk +
        "' --start '2026-12-20 11:32:05.120' >/dev/null";
    ASSERT_EQ(std::system(stMake.c_str()), 0) << stMake;
    // The start is given in UTC and shown three hours later. The hole is reported at its far side:
    // 14:32:05.120 plus 5.040 s is 14:32:10.160. Pictures 0 to 99 precede it, so the first one
    // after it is number 100.
    const std::vector<std::string> lines = Information(stZlk);
    // The pictures at 3.96 s and 5.04 s lie 1.08 s apart.
    for (const char* psz :
         {"Контейнер: zlk", "Начало записи: 20.12.2026 14:32:05.120 (из заголовка",
          "Проверка времени: нарушений: 1;",
          "Самый длинный разрыв: 00:00:01.080 на +00:00:05.040 (20.12.2026 "
          "14:32:10.160)",
          "  Разрыв 00:00:01.080 на +00:00:05.040 (20.12.2026 14:32:10.160), "
          "кадр 100"})
        EXPECT_TRUE(Has(lines, psz)) << psz << "\n" << Joined(lines);
}

TEST_F(InfoEndToEnd, NothingFoundOnTheCleanSamples) {
    for (const char* pszPath : {VIMBRA_E2E_CLOCK_ZLK, VIMBRA_E2E_CLOCK_MPG}) {
        const std::vector<std::string> lines = Information(pszPath);
        EXPECT_TRUE(Has(lines, "Проверка времени: нарушений нет;")) << Joined(lines);
    }
}

} // namespace
