// Opening and closing one recording, the one way every caller opens and plays a path, the
// File menu's Open and Close, and the library's end and failure reports.
#include "app/VimbraDlg.h"

#include "app/VimbraApp.h"
#include "transport/StatusText.h"
#include "res/Texts.h"

#include <vector>

BOOL CVimbraDlg::OpenMediaFile(const CString& stPath) {
    m_pDecoder = ClaimingDecoder(m_Decoders, stPath, ClaimRule::Open);
    if (m_pDecoder == nullptr || m_pDecoder->FileOpen == nullptr)
        return FALSE;

    // The library may keep the pointer no longer than the call; it gets a private copy.
    std::vector<char> path(stPath.GetString(), stPath.GetString() + stPath.GetLength() + 1);
    FileOpenBlock open{};
    open.pszPath = path.data();
    open.hVideoWnd = m_Video.GetSafeHwnd();
    open.hMainWnd = GetSafeHwnd();
    m_Video.GetClientRect(&open.rcVideo);
    open.nOne = 1;
    open.nZero = 0;
    open.tag = {0, 1};
    if (CallEntry(*m_pDecoder, &DecoderLibrary::FileOpen, open) != 0)
        return FALSE;

    DecoderTagBlock block{0, 1};
    m_iFileLength = CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetFileLengthSec, block);
    m_Slider.SetRange(0, m_iFileLength, FALSE);
    m_Slider.SetPos(0);
    m_nState = STATE_STOPPED;

    SetWindowText(CString(ResText(IDS_APP_TITLE)) + " - [" + FileNameOf(stPath) + "]");

    m_stFileLength = FormatClock(m_iFileLength);
    m_TimeLabel.SetText("00:00:00/" + m_stFileLength, TRUE);

    const DecoderLibrary& lib = *m_pDecoder;
    EnableButton(ID_BTN_PLAY, TRUE);
    EnableButton(ID_BTN_PAUSE, TRUE);
    EnableButton(ID_BTN_STOP, TRUE);
    EnableButton(ID_BTN_SPEED_DOWN, lib.Speeddown != nullptr);
    EnableButton(ID_BTN_SPEED_UP, lib.Speedup != nullptr);
    // A library that cannot go faster starts every file at normal speed.
    if (lib.Speedup == nullptr)
        m_iSpeed = 0;
    EnableButton(ID_BTN_STEP_BACK, lib.StepBack != nullptr);
    EnableButton(ID_BTN_STEP_FORWARD, lib.StepForward != nullptr);
    EnableButton(ID_BTN_SAVE_FRAME, lib.CaptureBitmap != nullptr);
    EnableButton(ID_BTN_PRINT_FRAME, lib.CaptureBitmap != nullptr);
    EnableButton(ID_BTN_SOUND, lib.EnableAudio != nullptr);
    m_Slider.EnableWindow(TRUE);

    ShowSpeed();
    EnableSound(m_bSound);
    LearnRecordingStart(stPath);
    StartExamining();
    return TRUE;
}

BOOL CVimbraDlg::PlayMediaFile(const CString& stPath, CWnd& wndBoxOwner, BOOL bCloseFirst,
                               const std::function<void()>& fnBeforePlay,
                               const std::function<void()>& fnAfterPlay) {
    if (bCloseFirst)
        CloseMediaFile();
    if (!OpenMediaFile(stPath)) {
        wndBoxOwner.MessageBox(ResText(IDS_OPEN_FAILED), ResText(IDS_ERROR_CAPTION),
                               MB_ICONWARNING);
        return FALSE;
    }
    if (fnBeforePlay)
        fnBeforePlay();
    DoPlay();
    if (fnAfterPlay)
        fnAfterPlay();
    return TRUE;
}

void CVimbraDlg::CloseMediaFile() {
    if (m_nState == STATE_CLOSED)
        return;
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::FileClose, block);
    // The library may have posted its end or failure report just before it closed: left in
    // the queue, it would stop (and skip) or close the file opened next.
    static_assert(WM_PLAY_ERROR == WM_PLAY_END + 1);
    MSG msg;
    for (HWND hWnd : {GetSafeHwnd(), m_Video.GetSafeHwnd()})
        while (::PeekMessageA(&msg, hWnd, WM_PLAY_END, WM_PLAY_ERROR, PM_REMOVE))
            ;

    for (UINT nID : {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP, ID_BTN_SPEED_DOWN, ID_BTN_SPEED_UP,
                     ID_BTN_STEP_BACK, ID_BTN_STEP_FORWARD, ID_BTN_SAVE_FRAME, ID_BTN_PRINT_FRAME,
                     ID_BTN_SOUND})
        EnableButton(nID, FALSE);
    m_Slider.SetPos(0);
    m_Slider.EnableWindow(FALSE);
    m_Video.Invalidate(TRUE);
    KillTimer(kPositionTimer);
    m_nState = STATE_CLOSED;
    SetWindowText(ResText(IDS_APP_TITLE));

    m_TimeLabel.SetText("", TRUE);
    m_StateLabel.SetText("", TRUE);
    m_SpeedLabel.SetText("", TRUE);
    ForgetRecordingClock();
    StopExamining();
    ForgetMarks();
    // The library's sound goes off with the file; the user's choice stays for the next one.
    EnableSound(FALSE);
}

void CVimbraDlg::OnFileOpen() {
    // The dialog may change the working directory; Settings.dat and the decoder libraries
    // are found by plain names in the program's folder.
    const CString stDir = GetWorkingFolder();

    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
    // The filter holds its own NULs, which the constructor's "|" form cannot carry.
    dlg.m_ofn.lpstrFilter = m_stFilter.GetString();
    dlg.m_ofn.lpstrTitle = ResText(IDS_OPEN_TITLE);
    if (dlg.DoModal() != IDOK)
        return;
    SetCurrentDirectoryA(stDir);

    const CString stPath = dlg.GetPathName();
    // The opened file becomes the playlist's only entry, and its current one.
    PlayMediaFile(stPath, *this, TRUE, [&] {
        m_PlayList.ClearList();
        m_PlayList.AddFile(stPath, TRUE);
    });
}

void CVimbraDlg::OnFileClose() {
    CloseMediaFile();
    Invalidate(TRUE);
}

// A library posts the message, so it may arrive after its file was closed; stopping then
// would leave a "stopped" window with no file behind it.
LRESULT CVimbraDlg::OnPlayEnd(WPARAM, LPARAM) {
    if (m_nState != STATE_CLOSED) {
        DoStop();
        m_PlayList.PlayNext();
    }
    return 0;
}

// The library has given up on the file: left open, the window would go on showing
// "Воспроизведение" over a picture that no longer moves. Closed first, so that nothing
// polls a dead file while the box is up; like the end report, it may come after a close.
LRESULT CVimbraDlg::OnPlayError(WPARAM, LPARAM) {
    if (m_nState != STATE_CLOSED) {
        CloseMediaFile();
        Invalidate(TRUE);
        MessageBox(ResText(IDS_PLAY_FAILED), ResText(IDS_ERROR_CAPTION), MB_ICONWARNING);
    }
    return 0;
}
