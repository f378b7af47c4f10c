// The recording's clock in the main window: learning the start when a file opens, the clock
// label and its tooltip following the picture shown, and a folder's correction and zone.
#include "app/VimbraDlg.h"

#include "decoder/DecoderLibrary.h"

namespace {

// The clock label's one tool in its own tooltip control.
constexpr UINT_PTR kClockToolId = 1;

} // namespace

const OptionalEntryPoints* CVimbraDlg::OptionalEntriesOf(const DecoderLibrary* pLib) const {
    for (const OptionalEntryPoints& entries : m_OptionalEntries)
        if (entries.pLibrary == pLib)
            return &entries;
    return nullptr;
}

void CVimbraDlg::LearnRecordingStart(const CString& stPath) {
    const std::string stFolder = CanonicalFolderOf(stPath.str());
    m_stClockFolder = stFolder;
    m_stClockFileName = FileNameOf(stPath).str();
    const FolderClock folder =
        stFolder.empty() ? FolderClock{} : m_Options.Get().GetFolderClock(stFolder);

    m_stOpenPath = stPath;
    m_OpenInfo = MediaInfo{};
    const OptionalEntryPoints* pEntries = OptionalEntriesOf(m_pDecoder);
    m_bOpenInfo = pEntries != nullptr && GetOpenMediaInfo(*pEntries, m_OpenInfo);
    const auto manual = m_ManualStarts.find(stPath.str());
    if (manual != m_ManualStarts.end()) {
        // Set by hand as the time the picture shows: no correction applies to it.
        m_RecordingClock.Open({ClockSource::Manual, manual->second, {}}, FolderClock{});
    } else {
        const RecordingStart start =
            FindRecordingStart(m_bOpenInfo ? &m_OpenInfo : nullptr, m_stClockFileName, folder.zone);
        m_RecordingClock.Open(start, folder);
    }
    ShowRecordingClock(0);
    UpdateClockTip();
}

void CVimbraDlg::ForgetRecordingClock() {
    m_RecordingClock.Close();
    m_stOpenPath.Empty();
    m_bOpenInfo = FALSE;
    m_stClockFolder.clear();
    m_stClockFileName.clear();
    m_ClockLabel.SetText("", TRUE);
    UpdateClockTip();
}

void CVimbraDlg::ShowRecordingClock(int32_t iPlayedMs) {
    if (m_RecordingClock.IsKnown())
        m_ClockLabel.SetText(m_RecordingClock.LabelText(iPlayedMs).c_str(), TRUE);
}

// Only a recording with a clock costs the library the extra question.
void CVimbraDlg::FollowPlayedTime() {
    if (!m_RecordingClock.IsKnown() || m_pDecoder == nullptr)
        return;
    DecoderTagBlock block{0, 1};
    ShowRecordingClock(CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetPlayedFileTime, block));
}

void CVimbraDlg::SetManualStart(const CString& stPath, std::optional<int64_t> iStartUtcMs) {
    if (iStartUtcMs)
        m_ManualStarts[stPath.str()] = *iStartUtcMs;
    else
        m_ManualStarts.erase(stPath.str());
    if (m_nState == STATE_CLOSED || stPath != m_stOpenPath)
        return;
    // Learnt again as at open, without asking the library once more.
    const FolderClock folder =
        m_stClockFolder.empty() ? FolderClock{} : m_Options.Get().GetFolderClock(m_stClockFolder);
    if (iStartUtcMs)
        m_RecordingClock.Open({ClockSource::Manual, *iStartUtcMs, {}}, FolderClock{});
    else
        m_RecordingClock.Open(
            FindRecordingStart(m_bOpenInfo ? &m_OpenInfo : nullptr, m_stClockFileName, folder.zone),
            folder);
    if (m_RecordingClock.IsKnown())
        FollowPlayedTime();
    else
        m_ClockLabel.SetText("", TRUE);
    UpdateClockTip();
}

BOOL CVimbraDlg::SetFolderClock(const std::string& stFolder, const FolderClock& clock) {
    const BOOL bWritten = m_Options.SetFolderClock(stFolder, clock);
    // The open recording's folder: its clock changes at once. A new zone changes how its
    // name is read, so the start is learnt again (from the name alone; the library was asked
    // at open and its answer does not depend on the folder).
    if (m_nState != STATE_CLOSED && stFolder == m_stClockFolder &&
        m_RecordingClock.GetSource() != ClockSource::None &&
        m_RecordingClock.GetSource() != ClockSource::Manual) {
        RecordingStart start = m_RecordingClock.GetStart();
        if (start.source == ClockSource::FileName)
            start = FindRecordingStart(nullptr, m_stClockFileName, clock.zone);
        m_RecordingClock.Open(start, clock);
        FollowPlayedTime();
        UpdateClockTip();
    }
    return bWritten;
}

void CVimbraDlg::UpdateClockTip() {
    if (!::IsWindow(m_ClockTip.GetSafeHwnd()))
        return;
    m_ClockTip.DelTool(this, kClockToolId);
    const std::string stTip = m_RecordingClock.TooltipText();
    if (!stTip.empty())
        m_ClockTip.AddTool(this, stTip.c_str(), &m_ClockLabel.GetBounds(), kClockToolId);
}

void CVimbraDlg::PlaceClockTip() {
    if (::IsWindow(m_ClockTip.GetSafeHwnd()) && m_RecordingClock.IsKnown())
        m_ClockTip.SetToolRect(this, kClockToolId, &m_ClockLabel.GetBounds());
}

// The status strip is the window's own client area: its tooltip sees the mouse only as
// the window passes it on.
void CVimbraDlg::OnMouseMove(UINT nFlags, CPoint point) {
    TrackPicturePointer(point);
    RelayToClockTip(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
    CDialog::OnMouseMove(nFlags, point);
}

LRESULT CVimbraDlg::OnMouseLeave(WPARAM wParam, LPARAM lParam) {
    RelayToClockTip(WM_MOUSELEAVE, wParam, lParam);
    ShowReadout("", CPoint());
    return 0;
}

void CVimbraDlg::RelayToClockTip(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (!::IsWindow(m_ClockTip.GetSafeHwnd()))
        return;
    MSG msg{GetSafeHwnd(), nMsg, wParam, lParam, GetTickCount(), {}};
    m_ClockTip.RelayEvent(&msg);
}
