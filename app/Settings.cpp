// Settings.dat applied to the main window and gathered from it.
#include "app/Settings.h"

#include "app/VimbraDlg.h"

#include <climits>

namespace {

constexpr const char* kSettingsFile = "Settings.dat";

} // namespace

void CVimbraDlg::ReadSettings() {
    CFile file;
    if (!file.Open(kSettingsFile, CFile::modeRead))
        return;
    BYTE bytes[kSettingsBytes] = {};
    const UINT nRead = file.Read(bytes, sizeof bytes);
    file.Close();
    SettingsRecord record;
    if (!DecodeSettings(bytes, nRead, record))
        return;

    // A rectangle of no size keeps the template's geometry; one off every screen (a monitor
    // since unplugged) keeps its size and comes back onto the primary screen.
    CRect rcPos(record.rcPos);
    const long long llWidth = (long long)record.rcPos.right - record.rcPos.left;
    const long long llHeight = (long long)record.rcPos.bottom - record.rcPos.top;
    if (llWidth > 0 && llHeight > 0 && llWidth <= INT_MAX && llHeight <= INT_MAX) {
        if (MonitorFromRect(&rcPos, MONITOR_DEFAULTTONULL) == nullptr) {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            if (GetMonitorInfoA(MonitorFromRect(&rcPos, MONITOR_DEFAULTTOPRIMARY), &mi))
                rcPos = CRect(CPoint(mi.rcWork.left, mi.rcWork.top),
                              CSize(static_cast<int>(llWidth), static_cast<int>(llHeight)));
        }
        MoveWindow(&rcPos, TRUE);
    }
    if (record.bMaximized)
        ShowWindow(SW_SHOWMAXIMIZED);
    // A negative width from a damaged file would overflow the layout's arithmetic.
    m_PlayList.MoveWindow(0, 0, record.iPlayListWidth < 0 ? 0 : record.iPlayListWidth, 0, TRUE);
    m_PlayList.m_bShowPlayList = record.bShowPlayList;
    m_Video.m_b3x4 = record.b3x4;
    m_bSound = record.bSound;
}

void CVimbraDlg::WriteSettings() {
    SettingsRecord record;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(&wp);
    record.rcPos = wp.rcNormalPosition;
    record.bMaximized = wp.showCmd == SW_SHOWMAXIMIZED;
    CRect rcPane;
    m_PlayList.GetWindowRect(&rcPane);
    record.iPlayListWidth = rcPane.Width();
    record.bShowPlayList = m_PlayList.m_bShowPlayList;
    record.b3x4 = m_Video.m_b3x4;
    record.bSound = m_bSound;
    const auto bytes = EncodeSettings(record);
    // Nothing is reported when the folder cannot take it.
    CFile::WriteWhole(kSettingsFile, bytes.data(), static_cast<UINT>(bytes.size()));
}
