// "Запись > Сведения о записи...": what the open recording holds, a fact a line, its folder's
// clock correction and recorder zone and its start by hand (Enter or "Применить" sets them),
// and, from the moment it opens, the file's SHA-256 and the library's timing check on a
// thread the dialog owns, with a progress bar and "Остановить". "Копировать" puts the whole
// text on the clipboard. Run modally by the main window (recording/GoToWindow.cpp); the
// main window's timers, painting and the playback go on meanwhile. The facts are taken
// when the dialog opens, so that the next recording of the playlist opening meanwhile does
// not change whose facts these are.
#pragma once

#include "afx.h"
#include "recording/RecordingInfo.h"
#include "recording/RecordingWork.h"
#include "res/resource.h"

#include <atomic>
#include <string>

class CVimbraDlg;

// Posted by the work to the dialog when a report changed (coalesced: one at a time).
constexpr UINT WM_RECORDING_WORK = WM_APP + 0x120;

class CRecordingInfoDlg : public CDialog {
public:
    enum { IDD = IDD_RECORDING_INFO };

    explicit CRecordingInfoDlg(CVimbraDlg& main);

    // The facts as shown now, and their text as copied.
    RecordingFacts Facts() const;
    std::string Text() const { return RecordingInfoText(Facts()); }
    // What the work is asked to do; tests may change it before the dialog opens.
    CRecordingWork::Job m_Job;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;     // Enter applies the fields
    void OnCancel() override; // the work stops before the dialog goes

    afx_msg void OnApply();
    afx_msg void OnStopWork();
    afx_msg void OnCopy();
    afx_msg LRESULT OnWorkChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Refills the list from the facts; the progress bar and the stop button from the work.
    void ShowFacts();
    void ShowProgress();
    // Reads the three fields; FALSE, with a box naming the field, when one cannot be read.
    BOOL ApplyFields();
    // The clock as the facts show it: the main window's while this recording is still open,
    // else worked out the same way from what was learnt at open.
    void RefreshClock();

    CVimbraDlg& m_Main;
    CListCtrl m_List;
    CProgressCtrl m_Progress;
    RecordingFacts m_Facts; // the static part, taken at open
    std::string m_stFolder; // the recording's folder, canonical
    bool m_bWorkDone = false;
    std::atomic<bool> m_bPosted{false};
    // Last, so that the thread is joined before the members it tells about go.
    CRecordingWork m_Work;
};

// The file's SHA-256 through the layer's hashing, lower-case hex; empty when it cannot be read
// or progress says stop. As CRecordingWork's hasher.
std::string Sha256OfFile(const std::string& stPath, const CRecordingWork::Progress& progress);
