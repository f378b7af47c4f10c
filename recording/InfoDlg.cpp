/*
 * Shows the facts of the open recording while a background job hashes the file and checks its
 * timing, and applies the clock settings typed into three fields. The constructor copies what it
 * needs from the main window; OnInitDialog fills the controls and only then starts the job, whose
 * posted messages refresh the bar and, when a state changes, the list. Reports are read afresh
 * from the job for display, while the dialog's own copy remembers their last seen states. Applying
 * stores the settings in the main window first and then works out the clock again.
 */
#include "recording/InfoDlg.h"

#include "app/VimbraDlg.h"
#include "res/Texts.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// The list's one column is wider than any line, so that a line is never cut short.
constexpr int kColumnWidth = 4000;

// Blanks and tabs at both ends are dropped, and a field with nothing else reads as empty, which
// ApplyFields accepts as "not set". The buffer limits the text to 511 characters.
std::string FieldText(CWnd& dlg, int nID) {
    char sz[512] = {};
    ::GetDlgItemTextA(dlg.GetSafeHwnd(), nID, sz, sizeof sz);
    std::string st = sz;
    const size_t nFirst = st.find_first_not_of(" \t");
    if (nFirst == std::string::npos)
        return {};
    // In "  +3 " the first kept index is 2 and the last 3, so two characters are taken.
    return st.substr(nFirst, st.find_last_not_of(" \t") - nFirst + 1);
}

} // namespace

BEGIN_MESSAGE_MAP(CRecordingInfoDlg, CDialog)
ON_COMMAND(IDC_INFO_APPLY, &CRecordingInfoDlg::OnApply)
ON_COMMAND(IDC_INFO_STOP_WORK, &CRecordingInfoDlg::OnStopWork)
ON_COMMAND(IDC_INFO_COPY, &CRecordingInfoDlg::OnCopy)
ON_MESSAGE(WM_RECORDING_WORK, &CRecordingInfoDlg::OnWorkChanged)
END_MESSAGE_MAP()

CRecordingInfoDlg::CRecordingInfoDlg(CVimbraDlg& main) : CDialog(IDD, &main), m_Main(main) {
    m_Facts.stPath = main.m_stOpenPath.str();
    // The error_code overload does not throw when the file cannot be read; the size is then -1.
    std::error_code error;
    const uintmax_t nSize = std::filesystem::file_size(m_Facts.stPath, error);
    m_Facts.nFileSize = error ? -1 : static_cast<int64_t>(nSize);
    if (main.m_bOpenInfo)
        m_Facts.info = main.m_OpenInfo;
    // The library's milliseconds are preferred; the fallback is in seconds, widened to 64 bits
    // before it is multiplied.
    m_Facts.iLengthMs = main.m_bOpenInfo && main.m_OpenInfo.iLengthMs > 0
                            ? main.m_OpenInfo.iLengthMs
                            : int64_t{main.m_iFileLength} * 1000;
    m_Facts.clock = main.m_RecordingClock;
    m_stFolder = main.GetClockFolder();
    m_Facts.folder =
        m_stFolder.empty() ? FolderClock{} : main.m_Options.Get().GetFolderClock(m_stFolder);

    m_Job.stPath = m_Facts.stPath;
    m_Job.hasher = &Sha256OfFile;
    const OptionalEntryPoints* pEntries = main.OptionalEntriesOf(main.m_pDecoder);
    m_Job.pfnCheckTiming = pEntries ? pEntries->DLL_CheckTiming : nullptr;
}

BOOL CRecordingInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(IDC_INFO_LIST, this);
    m_List.InsertColumn(0, "", LVCFMT_LEFT, kColumnWidth);
    SetDlgItemText(IDC_INFO_HINT, ResText(IDS_INFO_FIELDS_HINT));

    SetDlgItemText(IDC_INFO_ERROR, FormatClockError(m_Facts.folder.iErrorMs).c_str());
    // An empty field stands for the machine's zone, and ApplyFields reads it back that way, so
    // applying without an edit keeps the setting.
    SetDlgItemText(IDC_INFO_ZONE,
                   m_Facts.folder.zone.bMachine
                       ? ""
                       : FormatUtcOffset(m_Facts.folder.zone.nOffsetMinutes).c_str());
    // Only a start set by hand is shown. ApplyFields passes this field to SetManualStart, so a
    // start from another source put here would turn into a manual one at the next Apply.
    const bool bManual = m_Facts.clock.GetSource() == ClockSource::Manual;
    SetDlgItemText(
        IDC_INFO_START,
        bManual ? FormatClockText(UtcMsToCivil(*m_Facts.clock.ShownTimeMs(0), {})).c_str() : "");
    m_Progress.SubclassDlgItem(IDC_INFO_PROGRESS, this);
    m_Progress.SetRange32(0, 1000);

    ShowFacts();
    // The thread only posts; a notice already on its way is not posted again.
    const HWND hWnd = GetSafeHwnd();
    // The notice runs on the job's thread, so it captures the window handle and the flag's address
    // and leaves the controls alone.
    std::atomic<bool>* pPosted = &m_bPosted;
    m_Work.Start(m_Job, [hWnd, pPosted] {
        if (!pPosted->exchange(true))
            ::PostMessageA(hWnd, WM_RECORDING_WORK, 0, 0);
    });
    return TRUE;
}

// Lays the job's latest reports over the copy taken at opening; the hash and timing inside m_Facts
// serve only to notice changes.
RecordingFacts CRecordingInfoDlg::Facts() const {
    RecordingFacts facts = m_Facts;
    facts.hash = m_Work.GetHash();
    facts.timing = m_Work.GetTiming();
    return facts;
}

void CRecordingInfoDlg::ShowFacts() {
    std::istringstream lines(Text());
    m_List.DeleteAllItems();
    std::string stLine;
    for (int i = 0; std::getline(lines, stLine); ++i)
        m_List.InsertItem(i, stLine.c_str());
    m_List.Invalidate();
}

void CRecordingInfoDlg::ShowProgress() {
    const HashReport hash = m_Work.GetHash();
    const TimingReport timing = m_Work.GetTiming();
    // The hash is the first half of the bar, the check the second.
    int nPos = hash.state == WorkState::Running ? hash.nPermille / 2 : 500;
    if (timing.state == WorkState::Running)
        nPos = 500 + timing.nPermille / 2;
    else if (timing.state != WorkState::Waiting)
        nPos = 1000;
    m_Progress.SetPos(nPos);
    GetDlgItem(IDC_INFO_STOP_WORK)->EnableWindow(m_Work.IsRunning());
}

LRESULT CRecordingInfoDlg::OnWorkChanged(WPARAM, LPARAM) {
    // Cleared before the reports are read, so that a change arriving after the read posts a new
    // message. Cleared later, it could swallow the last notice.
    m_bPosted = false;
    const RecordingFacts facts = Facts();
    // The list only when a state changed: progress is the bar's.
    static_assert(sizeof(WorkState) <= sizeof(int));
    // The end of the job counts as a change of its own, even when both states were already seen.
    const bool bDone = !m_Work.IsRunning();
    if (bDone != m_bWorkDone || facts.hash.state != m_Facts.hash.state ||
        facts.timing.state != m_Facts.timing.state) {
        m_Facts.hash.state = facts.hash.state;
        m_Facts.timing.state = facts.timing.state;
        m_bWorkDone = bDone;
        ShowFacts();
    }
    ShowProgress();
    return 0;
}

void CRecordingInfoDlg::OnStopWork() {
    m_Work.Cancel();
}

void CRecordingInfoDlg::OnCopy() {
    const std::string stText = Text();
    if (!::OpenClipboard(GetSafeHwnd()))
        return;
    ::EmptyClipboard();
    // CF_TEXT wants movable memory and a terminating zero, hence the extra byte.
    if (HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, stText.size() + 1)) {
        if (void* p = ::GlobalLock(hText)) {
            std::memcpy(p, stText.c_str(), stText.size() + 1);
            ::GlobalUnlock(hText);
            // Once this succeeds the system owns the block, so it is freed here only on failure.
            if (::SetClipboardData(CF_TEXT, hText) == nullptr)
                ::GlobalFree(hText);
        } else {
            ::GlobalFree(hText);
        }
    }
    ::CloseClipboard();
}

// The base class is not called, as it would close the dialog.
void CRecordingInfoDlg::OnOK() {
    OnApply();
}

void CRecordingInfoDlg::OnCancel() {
    m_Work.Cancel();
    CDialog::OnCancel();
}

void CRecordingInfoDlg::OnApply() {
    if (ApplyFields()) {
        // The clock depends on the settings just stored and the list on the clock, so this order
        // matters.
        RefreshClock();
        ShowFacts();
    }
}

// All three fields are parsed before anything is stored, so one bad field leaves every setting as
// it was.
BOOL CRecordingInfoDlg::ApplyFields() {
    const std::string stError = FieldText(*this, IDC_INFO_ERROR);
    const std::optional<int64_t> iError = stError.empty() ? 0 : ParseClockError(stError);
    const std::string stZone = FieldText(*this, IDC_INFO_ZONE);
    const std::optional<int> nZone = stZone.empty() ? 0 : ParseUtcOffset(stZone);
    const std::string stStart = FieldText(*this, IDC_INFO_START);
    std::optional<int64_t> iStart;
    if (!stStart.empty()) {
        // A time of day or a bare position also parses, but a start needs its date; those leave
        // iStart empty and are reported below.
        const auto typed = ParseGoToTime(stStart);
        if (typed && typed->kind == GoToTime::Kind::DateTime)
            iStart = CivilToUtcMs(typed->time, {});
    }
    UINT nBad = 0;
    int nField = 0;
    // One box at a time, for the first bad field in the order error, zone, start.
    if (!iError) {
        nBad = IDS_INFO_BAD_ERROR;
        nField = IDC_INFO_ERROR;
    } else if (!nZone) {
        nBad = IDS_INFO_BAD_ZONE;
        nField = IDC_INFO_ZONE;
    } else if (!stStart.empty() && !iStart) {
        nBad = IDS_INFO_BAD_START;
        nField = IDC_INFO_START;
    }
    if (nBad != 0) {
        MessageBox(ResText(nBad), ResText(IDS_INFO_CAPTION), MB_ICONWARNING);
        GetDlgItem(nField)->SetFocus();
        return FALSE;
    }

    // A blank zone field keeps the default zone; the 0 in nZone merely lets it pass the check
    // above.
    FolderClock folder{*iError, {}};
    if (!stZone.empty())
        folder.zone = RecorderZone{false, *nZone};
    if (!m_stFolder.empty() && !(folder == m_Facts.folder)) {
        if (!m_Main.SetFolderClock(m_stFolder, folder))
            MessageBox(ResText(IDS_INFO_NOT_WRITTEN), ResText(IDS_INFO_CAPTION), MB_ICONWARNING);
        // Kept even after the warning, so the dialog goes on with the values typed.
        m_Facts.folder = folder;
    }
    m_Main.SetManualStart(CString(m_Facts.stPath.c_str()), iStart);
    return TRUE;
}

void CRecordingInfoDlg::RefreshClock() {
    // The paths are compared because another recording may be open by now, whose clock must not
    // appear among these facts.
    if (m_Main.m_nState != STATE_CLOSED && m_Main.m_stOpenPath.str() == m_Facts.stPath) {
        m_Facts.clock = m_Main.m_RecordingClock;
        return;
    }
    const auto manual = m_Main.m_ManualStarts.find(m_Facts.stPath);
    if (manual != m_Main.m_ManualStarts.end()) {
        // A start typed by hand is opened with a default FolderClock, not with the folder's own
        // correction.
        m_Facts.clock.Open({ClockSource::Manual, manual->second, {}}, FolderClock{});
        return;
    }
    const std::string stName = FileNameOf(CString(m_Facts.stPath.c_str())).str();
    // The start is searched for again because the zone passed in may just have changed.
    m_Facts.clock.Open(
        FindRecordingStart(m_Facts.info ? &*m_Facts.info : nullptr, stName, m_Facts.folder.zone),
        m_Facts.folder);
}

void CVimbraDlg::OnRecordingInfo() {
    // The dialog's constructor reads the open path, clock and decoder, so a recording must be
    // open.
    if (m_nState == STATE_CLOSED)
        return;
    CRecordingInfoDlg dlg(*this);
    dlg.DoModal();
}
