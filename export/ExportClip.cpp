// "Запись > Экспорт фрагмента...": the span between the marks cut by the library without
// re-encoding, on the progress dialog's thread, then the sidecar and SHA256SUMS, all put in
// place by CExportCommit. A cancel leaves nothing and says nothing; a failure leaves nothing
// and says what failed.
#include "app/VimbraDlg.h"

#include "export/ClipExportDlg.h"
#include "export/ExportCommit.h"
#include "export/ExportText.h"
#include "res/Texts.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

std::string ExtensionOf(const std::string& stName) {
    const size_t dot = stName.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : stName.substr(dot);
}

} // namespace

BOOL CVimbraDlg::CanExportClip() const {
    if (m_nState == STATE_CLOSED || m_pDecoder == nullptr || !HasSpan())
        return FALSE;
    const OptionalEntryPoints* pEntries = OptionalEntriesOf(m_pDecoder);
    return pEntries != nullptr && pEntries->DLL_ExportClip != nullptr;
}

void CVimbraDlg::OnExportClip() {
    if (!CanExportClip())
        return;
    const int64_t iInMs = *m_iMarkInMs, iOutMs = *m_iMarkOutMs;
    const std::string stSource = m_stOpenPath.str();
    const std::string stSourceName = FileNameOf(m_stOpenPath).str();
    const std::string stExt = ExtensionOf(stSourceName);
    // Named by the in mark, the first exported picture's time where the mark is on a key
    // frame (the marks are set at pictures shown).
    const std::string stBase = DefaultExportBase(stSourceName, RecorderCivilTime(iInMs), iInMs);
    const std::string stStart = ExportStartFolder();
    const std::string stDefault = stBase + stExt;
    const std::string stFilter =
        std::string(ResText(IDS_EXPORT_CLIP_TITLE)) + " (*" + stExt + ")|*" + stExt + "||";
    CFileDialog dlg(FALSE, stExt.empty() ? nullptr : stExt.c_str() + 1, stDefault.c_str(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, stFilter.c_str(), this);
    dlg.m_ofn.lpstrTitle = ResText(IDS_EXPORT_CLIP_TITLE);
    dlg.m_ofn.lpstrInitialDir = stStart.c_str();
    if (dlg.DoModal() != IDOK)
        return;
    std::string stChosen = dlg.GetPathName().str();
    if (!stExt.empty() && stChosen.size() > stExt.size() &&
        stChosen.compare(stChosen.size() - stExt.size(), stExt.size(), stExt) == 0)
        stChosen.resize(stChosen.size() - stExt.size());
    const size_t slash = stChosen.rfind('/');
    const std::string stFolder = slash == std::string::npos ? "." : stChosen.substr(0, slash);
    const std::string stName = slash == std::string::npos ? stChosen : stChosen.substr(slash + 1);
    m_stExportFolder = stFolder;
    auto fail = [&](const std::string& stWhat) {
        MessageBox((ResText(IDS_EXPORT_FAILED) + stWhat).c_str(), ResText(IDS_EXPORT_CAPTION),
                   MB_ICONWARNING);
    };
    // The marks and the file may have gone while the dialog was open.
    if (!CanExportClip() || m_stOpenPath.str() != stSource)
        return fail("запись закрыта");

    CExportCommit commit(stFolder);
    commit.RemoveLeftovers();
    const std::string stClip = stName + stExt;
    CClipExportDlg::Job job;
    job.pfnExportClip = OptionalEntriesOf(m_pDecoder)->DLL_ExportClip;
    job.stSource = stSource;
    job.stTarget = commit.PartPath(stClip);
    job.iInMs = iInMs;
    job.iOutMs = iOutMs;
    job.pHashes = &m_SourceHashes;
    CClipExportDlg progress(*this, job);
    m_pClipExport = &progress;
    const INT_PTR nAnswer = progress.DoModal();
    m_pClipExport = nullptr;
    const CClipExportDlg::Result& r = progress.GetResult();
    if (nAnswer != IDOK) {
        // The library removes its own target on a cancel; a cancel during the hashing leaves
        // it to the commit.
        std::error_code ec;
        std::filesystem::remove(job.stTarget, ec);
        return;
    }
    if (r.nResult != DECODER_OK) {
        std::filesystem::remove(job.stTarget);
        return fail("запись " + stClip + " (код " + std::to_string(r.nResult) + ")");
    }
    if (r.stClipSha256.empty())
        return fail("чтение " + stClip);
    if (r.stSourceSha256.empty())
        return fail("чтение " + stSource);
    commit.AddWritten(stClip, r.block.nBytes, r.stClipSha256);

    ClipExportFacts facts;
    facts.stProgram = "Vimbra " VIMBRA_VERSION;
    facts.iExportUtcMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    facts.source.stPath = stSource;
    std::error_code ec;
    facts.source.nSize = static_cast<int64_t>(std::filesystem::file_size(stSource, ec));
    facts.source.stSha256 = r.stSourceSha256;
    facts.iInMs = iInMs;
    facts.iOutMs = iOutMs;
    facts.iFirstMs = r.block.iFirstMs;
    facts.iLastMs = r.block.iLastMs;
    facts.firstClock = ClockFactsAt(r.block.iFirstMs);
    facts.lastClock = ClockFactsAt(r.block.iLastMs);
    facts.bRemuxed = (r.block.fFlags & CLIP_EXPORT_REMUXED) != 0;
    facts.iStartShiftMs = r.block.iStartShiftMs;
    facts.clip = {stClip, r.block.nBytes, r.stClipSha256};
    const std::string stSidecar = stName + ".txt";
    const std::string stText = ClipSidecarText(facts);
    if (!commit.AddText(stSidecar, stText, Sha256OfText(stText)))
        return fail("запись " + stSidecar);
    std::string stFailed;
    if (!commit.Commit(&stFailed))
        return fail(stFailed);
}
