// Settings.dat applied to the main window and gathered from it.
#include "app/Settings.h"

#include "app/VimbraDlg.h"

#include <algorithm>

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

    // A rectangle of no size keeps the template's geometry. Any other is fitted into the work
    // area of the screen it is on, in size and place: one off every screen (a monitor since
    // unplugged) comes back at the primary screen's corner, one larger than the screen (a
    // larger monitor's, or damaged bytes) shrinks to it.
    const CRect rcPos(record.rcPos);
    const long long llWidth = (long long)rcPos.right - rcPos.left;
    const long long llHeight = (long long)rcPos.bottom - rcPos.top;
    if (llWidth > 0 && llHeight > 0) {
        HMONITOR hMonitor = MonitorFromRect(&rcPos, MONITOR_DEFAULTTONULL);
        const bool bOffScreen = hMonitor == nullptr;
        if (bOffScreen)
            hMonitor = MonitorFromRect(&rcPos, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoA(hMonitor, &mi)) {
            const CRect rcWork(mi.rcWork);
            const int cx = static_cast<int>(std::min<long long>(llWidth, rcWork.Width()));
            const int cy = static_cast<int>(std::min<long long>(llHeight, rcWork.Height()));
            const int x = bOffScreen ? rcWork.left
                                     : std::clamp<int>(rcPos.left, rcWork.left, rcWork.right - cx);
            const int y = bOffScreen ? rcWork.top
                                     : std::clamp<int>(rcPos.top, rcWork.top, rcWork.bottom - cy);
            MoveWindow(x, y, cx, cy, TRUE);
        }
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
