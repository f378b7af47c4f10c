/*
 * Shows a modal progress bar while a worker thread cuts a clip or hashes files. OnInitDialog
 * starts Run on that thread; Run reports through Report, which stores a value and posts, and
 * finishes by filling m_result and posting the done message. OnDone then joins the thread and ends
 * the dialog. Cancelling only raises m_bCancel, which the worker learns from Report or its own
 * checks, so the dialog stays up until the work has stopped.
 */
#include "export/ClipExportDlg.h"

#include "recording/InfoDlg.h"
#include "res/Texts.h"

BEGIN_MESSAGE_MAP(CClipExportDlg, CDialog)
ON_MESSAGE(WM_CLIP_EXPORT_PROGRESS, &CClipExportDlg::OnProgress)
ON_MESSAGE(WM_CLIP_EXPORT_DONE, &CClipExportDlg::OnDone)
END_MESSAGE_MAP()

// The cut is most of the work; the two hashes share the rest.
namespace {
constexpr int kCutShare = 800;
constexpr int kClipHashShare = 100;
} // namespace

CClipExportDlg::CClipExportDlg(CWnd& owner, Job job)
    : CDialog(IDD, &owner), m_job(std::move(job)) {}

// Destroying a std::thread that is still joinable terminates the program, so the worker is told to
// stop and waited for here if OnDone has not joined it.
CClipExportDlg::~CClipExportDlg() {
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

BOOL CClipExportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Progress.SubclassDlgItem(IDC_EXPORT_PROGRESS, this);
    m_Progress.SetRange32(0, 1000);
    // The name the clip will have, without the folder and the temporary suffix; the source's
    // while only it is hashed.
    const std::string& stFile = m_job.pfnExportClip ? m_job.stTarget : m_job.stSource;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    std::string stName = stFile.substr(stFile.rfind('/') + 1);
    const size_t nPart = stName.rfind(".vimbra.part");
    if (nPart != std::string::npos)
        stName.resize(nPart);
    SetDlgItemText(
        IDC_EXPORT_TEXT,
        (ResText(m_job.pfnExportClip ? IDS_EXPORT_CLIP_TEXT : IDS_EXPORT_HASH_TEXT) + stName)
            .c_str());
    m_hWnd2 = GetSafeHwnd();
    // Started last, because the worker reads m_hWnd2 and m_job without a lock.
    m_thread = std::thread([this] { Run(); });
    return TRUE;
}

bool CClipExportDlg::Report(int nPermille) {
    m_nPermille = nPermille;
    // Posts only when no progress message is still waiting, so a fast worker cannot flood the
    // queue.
    if (!m_bPosted.exchange(true))
        ::PostMessageA(m_hWnd2, WM_CLIP_EXPORT_PROGRESS, 0, 0);
    return !m_bCancel;
}

int32_t CClipExportDlg::OnLibraryProgress(void* pContext, int32_t nPermille) {
    auto* self = static_cast<CClipExportDlg*>(pContext);
    // Scales to the cut's part of the bar: 500 becomes 500 * 800 / 1000 = 400.
    return self->Report(nPermille * kCutShare / 1000) ? 0 : 1;
}

void CClipExportDlg::Run() {
    Result r;
    if (m_job.pfnExportClip == nullptr) {
        r.stSourceSha256 = m_job.pHashes->Get(
            m_job.stSource, [this](int n) { return Report(n); }, &Sha256OfFile);
        // Cancel is tested first, so that an empty hash after a cancel is not taken for an
        // unreadable file.
        r.nResult = m_bCancel                  ? DECODER_ERR_CANCELLED
                    : r.stSourceSha256.empty() ? DECODER_ERR_UNREADABLE
                                               : DECODER_OK;
        m_result = r;
        ::PostMessageA(m_hWnd2, WM_CLIP_EXPORT_DONE, 0, 0);
        return;
    }
    ClipExportBlock& b = r.block;
    b.tag = {0, 1};
    b.pszSource = m_job.stSource.c_str();
    b.pszTarget = m_job.stTarget.c_str();
    b.iInMs = m_job.iInMs;
    b.iOutMs = m_job.iOutMs;
    b.pfnProgress = &CClipExportDlg::OnLibraryProgress;
    b.pContext = this;
    r.nResult = m_job.pfnExportClip(&b);
    b.pszSource = b.pszTarget = nullptr;
    b.pContext = nullptr;
    if (r.nResult == DECODER_OK && !m_bCancel) {
        r.stClipSha256 = Sha256OfFile(m_job.stTarget, [this](int n) {
            return Report(kCutShare + n * kClipHashShare / 1000);
        });
        if (!r.stClipSha256.empty())
            r.stSourceSha256 = m_job.pHashes->Get(
                m_job.stSource,
                [this](int n) {
                    // The source's hash starts at 900: n = 500 gives 900 + 500 * 100 / 1000 = 950.
                    return Report(kCutShare + kClipHashShare +
                                  n * (1000 - kCutShare - kClipHashShare) / 1000);
                },
                &Sha256OfFile);
    }
    if (m_bCancel)
        r.nResult = DECODER_ERR_CANCELLED;
    m_result = r;
    ::PostMessageA(m_hWnd2, WM_CLIP_EXPORT_DONE, 0, 0);
}

void CClipExportDlg::OnCancel() {
    m_bCancel = true;
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
}

LRESULT CClipExportDlg::OnProgress(WPARAM, LPARAM) {
    // Cleared before the position is read, so that a value stored later gets a post of its own.
    m_bPosted = false;
    m_Progress.SetPos(m_nPermille);
    return 0;
}

LRESULT CClipExportDlg::OnDone(WPARAM, LPARAM) {
    if (m_thread.joinable())
        m_thread.join();
    m_Progress.SetPos(1000);
    EndDialog(m_result.nResult == DECODER_ERR_CANCELLED ? IDCANCEL : IDOK);
    return 0;
}
