// The progress dialog of "Экспорт фрагмента...": it owns the thread that cuts the span
// (the library's DLL_ExportClip) and hashes the result and the source, shows the share done
// and stops the work on "Отмена" or Escape. The thread only posts to the dialog; the dialog
// reads the result on its own thread and ends when the thread has. Run modally by the main
// window (export/ExportClip.cpp), whose painting and timers go on meanwhile.
#pragma once

#include "DecoderOptional.h"
#include "afx.h"
#include "export/SourceHash.h"
#include "res/resource.h"

#include <atomic>
#include <string>
#include <thread>

// Posted by the worker: the share done changed (coalesced), and the work ended.
constexpr UINT WM_CLIP_EXPORT_PROGRESS = WM_APP + 0x130;
constexpr UINT WM_CLIP_EXPORT_DONE = WM_APP + 0x131;

class CClipExportDlg : public CDialog {
public:
    enum { IDD = IDD_EXPORT_CLIP };

    // Without pfnExportClip the dialog only hashes the source (a frame export's first hash
    // of a large recording).
    struct Job {
        DecoderEntryPoint pfnExportClip = nullptr;
        std::string stSource, stTarget; // the target at its temporary name
        int64_t iInMs = 0, iOutMs = 0;
        CSourceHashes* pHashes = nullptr;
    };
    struct Result {
        int32_t nResult = DECODER_ERR_CANCELLED;
        ClipExportBlock block{};
        std::string stClipSha256, stSourceSha256; // empty when not hashed
    };

    CClipExportDlg(CWnd& owner, Job job);
    ~CClipExportDlg() override;

    // Valid after DoModal: IDOK when the work ran to its end (whatever it gave), IDCANCEL when
    // it was cancelled.
    const Result& GetResult() const { return m_result; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override; // stops the work; the dialog ends when it has stopped
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Run();
    static int32_t OnLibraryProgress(void* pContext, int32_t nPermille);
    bool Report(int nPermille); // false: cancelled

    Job m_job;
    Result m_result;
    CProgressCtrl m_Progress;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bPosted{false};
    std::atomic<int> m_nPermille{0};
    HWND m_hWnd2 = nullptr; // the dialog's window, for the worker's posts
    std::thread m_thread;   // last, joined before the rest goes
};
