// Going to a time in the main window: the recordings of the playlist with their shown clocks
// (each probed once through its library), finding the typed time among them, and landing on
// its picture, in the open recording or in another one opened as a double-click opens it.
#include "app/VimbraDlg.h"

#include "decoder/DecoderLibrary.h"
#include "recording/GoToDlg.h"
#include "res/Texts.h"

#include <algorithm>
#include <climits>

std::optional<MediaInfo> CVimbraDlg::ProbeRecording(const CString& stPath) {
    const DecoderLibrary* pLib = ClaimingDecoder(m_Decoders, stPath, ClaimRule::Open);
    const OptionalEntryPoints* pEntries = pLib ? OptionalEntriesOf(pLib) : nullptr;
    if (pEntries == nullptr || pEntries->DLL_ProbeMedia == nullptr)
        return std::nullopt;
    const DecoderEntryPoint pfnProbe = pEntries->DLL_ProbeMedia;
    return m_ProbeCache.Get(stPath.str(), [pfnProbe](const std::string& st) {
        MediaProbeBlock probe{};
        probe.tag = {0, 1};
        probe.pszPath = st.c_str();
        probe.info.cbSize = sizeof probe.info;
        return pfnProbe(&probe) == DECODER_OK ? std::optional<MediaInfo>(probe.info) : std::nullopt;
    });
}

GoToPlace CVimbraDlg::FindTimeInPlayList(const GoToTime& what) {
    OpenRecordingSpan open;
    open.bOpen = m_nState != STATE_CLOSED;
    if (open.bOpen) {
        open.span.stName = FileNameOf(m_stOpenPath).str();
        open.span.iLengthMs =
            m_bOpenInfo && m_OpenInfo.iLengthMs > 0 ? m_OpenInfo.iLengthMs : m_iFileLength * 1000LL;
        open.bKnown = m_RecordingClock.IsKnown();
        if (open.bKnown)
            open.span.iStartMs = *m_RecordingClock.ShownTimeMs(0);
    }

    // A time inside the open recording (short of its end, where the next may begin) is
    // found without asking the libraries about the others; so is every position.
    const GoToPlace inOpen = FindGoToPlace(what, open, {});
    if (inOpen.kind == GoToPlace::Kind::Open && inOpen.iPositionMs < open.span.iLengthMs)
        return inOpen;

    // Only a date and time, or a time of day with the open recording's clock, can lie in
    // another recording.
    std::vector<RecordedSpan> spans;
    const bool bAcross = what.kind == GoToTime::Kind::DateTime ||
                         (what.kind == GoToTime::Kind::TimeOfDay && open.bKnown);
    for (int i = 0; bAcross && i < m_PlayList.m_Files.GetSize(); ++i) {
        const CString& stPath = m_PlayList.m_Files[i];
        if (open.bOpen && stPath == m_stOpenPath) {
            open.span.iEntry = i;
            continue;
        }
        const std::optional<MediaInfo> info = ProbeRecording(stPath);
        if (!info || info->iLengthMs <= 0)
            continue;
        RecordedSpan span{i, FileNameOf(stPath).str(), 0, info->iLengthMs};
        const auto manual = m_ManualStarts.find(stPath.str());
        if (manual != m_ManualStarts.end()) {
            span.iStartMs = manual->second;
        } else {
            const std::string stFolder = CanonicalFolderOf(stPath.str());
            const FolderClock folder =
                stFolder.empty() ? FolderClock{} : m_Options.Get().GetFolderClock(stFolder);
            const RecordingStart start = FindRecordingStart(&*info, span.stName, folder.zone);
            if (start.source == ClockSource::None)
                continue;
            CRecordingClock clock;
            clock.Open(start, folder);
            span.iStartMs = *clock.ShownTimeMs(0);
        }
        spans.push_back(span);
    }
    return FindGoToPlace(what, open, spans);
}

void CVimbraDlg::LandAt(int64_t iPositionMs) {
    if (m_nState == STATE_CLOSED)
        return;
    // Stopped ends paused on the picture, so that it stays to be looked at.
    if (m_nState == STATE_STOPPED)
        DoPause();
    KillTimer(kPositionTimer);
    const int32_t iMs = static_cast<int32_t>(std::clamp<int64_t>(iPositionMs, 0, INT32_MAX));
    SetPlayedTimeBlock seek{{0, 1}, iMs};
    CallEntry(*m_pDecoder, &DecoderLibrary::DLL_SetPlayedFileTime, seek);
    if (m_nState == STATE_PLAYING)
        SetTimer(kPositionTimer, kPositionPeriodMs);
    m_Slider.SetPos(iMs / 1000);
    ShowTime(iMs / 1000);
    FollowPlayedTime();
}

BOOL CVimbraDlg::GoToTypedTime(const CString& stTyped, CWnd& wndBoxOwner) {
    const std::optional<GoToTime> what = ParseGoToTime(stTyped.str());
    if (!what) {
        wndBoxOwner.MessageBox(ResText(IDS_GOTO_UNREADABLE), ResText(IDS_GOTO_CAPTION),
                               MB_ICONWARNING);
        return FALSE;
    }
    const GoToPlace place = FindTimeInPlayList(*what);
    switch (place.kind) {
    case GoToPlace::Kind::Open:
        LandAt(place.iPositionMs);
        return TRUE;
    case GoToPlace::Kind::Entry: {
        // Played as a double-click plays it; what was not playing ends paused on the picture.
        const BOOL bWasPlaying = m_nState == STATE_PLAYING;
        const int iEntry = place.iEntry;
        return PlayMediaFile(m_PlayList.m_Files[iEntry], wndBoxOwner, TRUE, {}, [&] {
            m_PlayList.SetCurrentEntry(iEntry);
            if (!bWasPlaying)
                DoPause();
            LandAt(place.iPositionMs);
        });
    }
    case GoToPlace::Kind::Nowhere:
    case GoToPlace::Kind::PastEnd:
    case GoToPlace::Kind::NeedsOpen:
        break;
    }
    wndBoxOwner.MessageBox(GoToPlaceText(place).c_str(), ResText(IDS_GOTO_CAPTION),
                           MB_ICONINFORMATION);
    return FALSE;
}

void CVimbraDlg::InitRecordingMenu(CMenu& menu) {
    const BOOL bOpen = m_nState != STATE_CLOSED;
    const BOOL bListed = m_PlayList.m_Files.GetSize() > 0;
    menu.EnableMenuItem(ID_RECORDING_GOTO,
                        MF_BYCOMMAND | (bOpen || bListed ? MF_ENABLED : MF_GRAYED));
    menu.EnableMenuItem(ID_RECORDING_INFO, MF_BYCOMMAND | (bOpen ? MF_ENABLED : MF_GRAYED));
}

BOOL CVimbraDlg::HandleRecordingKey(const MSG& msg) {
    // The layer gives a letter key the virtual key of its place, so Ctrl with the key that
    // types "п" on a Russian layout is Ctrl+G as well.
    if (msg.message != WM_KEYDOWN || msg.wParam != 'G' || GetKeyState(VK_CONTROL) >= 0 ||
        GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0)
        return FALSE;
    OnRecordingGoTo();
    return TRUE;
}

void CVimbraDlg::OnRecordingGoTo() {
    if (m_nState == STATE_CLOSED && m_PlayList.m_Files.GetSize() == 0)
        return;
    CGoToTimeDlg dlg(*this);
    dlg.m_stTyped = GoToStartText(*this);
    dlg.DoModal();
}
