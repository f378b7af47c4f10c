#include "video/FrameCapture.h"

#include "app/VimbraApp.h"
#include "app/VimbraDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kSaveFailed[] = "Не удалось сохранить кадр";
constexpr char kErrorCaption[] = "Ошибка";
constexpr char kSaveTitle[] = "Save Bitmap File...";
constexpr char kSaveFilter[] = "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*;||";

// The size of a file, or -1 when there is none at the path.
long long FileSize(const CString& stPath) {
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(stPath, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return -1;
    FindClose(hFind);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return -1;
    return ((long long)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
}

} // namespace

CString FrameSavePath(const CString& stChosen) {
    if (stChosen.ReverseFind('.') < stChosen.GetLength() - 4)
        return stChosen + ".bmp";
    return stChosen;
}

CRect FramePrintRect(int cxPage, int cyPage) {
    // The picture's place on a 600-dpi page, with its left and top margins repeated on the far
    // sides: 250 + 3520 + 250 across, 370 + 2880 + 370 down.
    const double s = std::clamp(std::min(cxPage / 4020.0, cyPage / 3620.0), 0.0, 1.0);
    const int x = (int)std::lround(250 * s), y = (int)std::lround(370 * s);
    return CRect(x, y, x + (int)std::lround(3520 * s), y + (int)std::lround(2880 * s));
}

// Asks the library for the picture shown, written into a fresh temporary file. FALSE when it
// wrote nothing (no file, or an empty one): then nothing is left behind, and the user is told,
// since a command that went on would save or print an empty picture.
BOOL CVimbraDlg::CaptureFrame(CString& stTemp) {
    char szFolder[520] = {};
    char szTemp[520] = {};
    GetTempPathA(sizeof szFolder, szFolder);
    GetTempFileNameA(szFolder, "bmp", 0, szTemp);
    stTemp = szTemp;

    CaptureBitmapBlock block{};
    std::strncpy(block.szPath, szTemp, sizeof block.szPath - 1);
    block.nZero = 0;
    // The result says no more than the file does.
    m_pDecoder->CaptureBitmap(&block);

    if (FileSize(stTemp) > 0)
        return TRUE;
    if (!stTemp.IsEmpty())
        DeleteFileA(stTemp);
    MessageBox(kSaveFailed, kErrorCaption, MB_ICONWARNING);
    return FALSE;
}

void CVimbraDlg::OnSaveFrame() {
    if (m_nState != STATE_PLAYING && m_nState != STATE_PAUSED)
        return;
    if (m_pDecoder == nullptr || m_pDecoder->CaptureBitmap == nullptr)
        return;
    CString stDir = GetWorkingFolder();
    stDir += "/";

    // The picture is taken now; playback goes on while the dialog is open.
    CString stTemp;
    if (!CaptureFrame(stTemp))
        return;

    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSaveFilter,
                    this);
    dlg.m_ofn.lpstrTitle = kSaveTitle;
    if (dlg.DoModal() != IDOK) {
        DeleteFileA(stTemp);
        return;
    }
    SetCurrentDirectoryA(stDir);

    const CString stChosen = dlg.GetPathName();
    const CString stPath = FrameSavePath(stChosen);
    if (stPath == stTemp)
        return; // already in place
    // The dialog asked about the name chosen, not about the one with ".bmp" added.
    if (stPath != stChosen && FileSize(stPath) >= 0) {
        CString stQuestion;
        stQuestion.Format("Файл %s уже существует.\nЗаменить его?", (LPCSTR)stPath);
        if (MessageBox(stQuestion, "Сохранить кадр", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            DeleteFileA(stTemp);
            return;
        }
    }
    // The temporary folder is often another file system than the user's. A failed move keeps
    // the capture in the temporary folder.
    if (!MoveFileExA(stTemp, stPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        MessageBox(kSaveFailed, kErrorCaption, MB_ICONWARNING);
}
