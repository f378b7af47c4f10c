// Opening and closing one recording, the File menu's Open and Close, and the end of a
// recording.
#include "app/VimbraDlg.h"

#include "app/VimbraApp.h"
#include "transport/StatusText.h"

#include <vector>

BOOL CVimbraDlg::OpenMediaFile(const CString& stPath) {
    m_pDecoder = FindDecoderFor(m_Decoders, FileExtensionOf(stPath));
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
    if (m_pDecoder->FileOpen(&open) != 0)
        return FALSE;

    m_iFileLength = 0;
    if (m_pDecoder->DLL_GetFileLengthSec != nullptr) {
        DecoderTagBlock block{0, 1};
        m_iFileLength = m_pDecoder->DLL_GetFileLengthSec(&block);
    }
    m_Slider.SetRange(0, m_iFileLength, FALSE);
    m_Slider.SetPos(0);
    m_nState = STATE_STOPPED;

    SetWindowText("Vimbra - [" + FileNameOf(stPath) + "]");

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
    return TRUE;
}

void CVimbraDlg::CloseMediaFile() {
    if (m_nState == STATE_CLOSED)
        return;
    DecoderTagBlock block{0, 1};
    CallEntry(m_pDecoder->FileClose, block);
    // The library may have posted its end report just before it closed: left in the queue, it
    // would stop (and skip) the file opened next.
    MSG msg;
    for (HWND hWnd : {GetSafeHwnd(), m_Video.GetSafeHwnd()})
        while (::PeekMessageA(&msg, hWnd, WM_PLAY_END, WM_PLAY_END, PM_REMOVE))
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
    SetWindowText("Vimbra");

    m_TimeLabel.SetText("", TRUE);
    m_StateLabel.SetText("", TRUE);
    m_SpeedLabel.SetText("", TRUE);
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
    dlg.m_ofn.lpstrTitle = "Open Media File...";
    if (dlg.DoModal() != IDOK)
        return;
    SetCurrentDirectoryA(stDir);

    const CString stPath = dlg.GetPathName();
    CloseMediaFile();
    if (OpenMediaFile(stPath)) {
        // The opened file becomes the playlist's only entry, and its current one.
        m_PlayList.ClearList();
        m_PlayList.AddFile(stPath, TRUE);
        DoPlay();
    } else {
        MessageBox("Не удалось открыть файл", "Ошибка", MB_ICONWARNING);
    }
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
