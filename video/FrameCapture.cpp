#include "video/FrameCapture.h"

#include "app/VimbraApp.h"
#include "app/VimbraDlg.h"
#include "res/Texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The size the captured picture is loaded at, whatever the recording's own.
constexpr int kPrintCx = 352, kPrintCy = 288;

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
    // The folder at any length; the name fits MAX_PATH, as GetTempFileNameA writes it, or the
    // call fails and nothing is captured.
    std::vector<char> folder(GetTempPathA(0, nullptr) + 1);
    char szTemp[MAX_PATH] = {};
    if (GetTempPathA(static_cast<DWORD>(folder.size()), folder.data()) != 0)
        GetTempFileNameA(folder.data(), "bmp", 0, szTemp);
    stTemp = szTemp;

    CaptureBitmapBlock block{};
    std::strncpy(block.szPath, szTemp, sizeof block.szPath - 1);
    block.nZero = 0;
    // The result says no more than the file does.
    CallEntry(*m_pDecoder, &DecoderLibrary::CaptureBitmap, block);

    if (FileSize(stTemp) > 0)
        return TRUE;
    if (!stTemp.IsEmpty())
        DeleteFileA(stTemp);
    MessageBox(ResText(IDS_SAVE_FAILED), ResText(IDS_ERROR_CAPTION), MB_ICONWARNING);
    return FALSE;
}

// Both commands act only on a picture shown by a library that can capture it.
BOOL CVimbraDlg::CanCaptureFrame() const {
    return (m_nState == STATE_PLAYING || m_nState == STATE_PAUSED) && m_pDecoder != nullptr &&
           m_pDecoder->CaptureBitmap != nullptr;
}

void CVimbraDlg::OnSaveFrame() {
    if (!CanCaptureFrame())
        return;
    CString stDir = GetWorkingFolder();
    stDir += "/";

    // The picture is taken now; playback goes on while the dialog is open.
    CString stTemp;
    if (!CaptureFrame(stTemp))
        return;

    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    ResText(IDS_SAVE_FILTER), this);
    dlg.m_ofn.lpstrTitle = ResText(IDS_SAVE_TITLE);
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
        stQuestion.Format(ResText(IDS_REPLACE_QUESTION), (LPCSTR)stPath);
        if (MessageBox(stQuestion, ResText(IDS_SAVE_CAPTION), MB_YESNO | MB_ICONQUESTION) !=
            IDYES) {
            DeleteFileA(stTemp);
            return;
        }
    }
    // The temporary folder is often another file system than the user's. A failed move keeps
    // the capture in the temporary folder.
    if (MoveFileExA(stTemp, stPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return;
    // Named in the box, so the user can still fetch the picture from there.
    CString stText = ResText(IDS_SAVE_FAILED);
    if (FileSize(stTemp) > 0)
        stText += CString(ResText(IDS_CAPTURE_KEPT)) + stTemp;
    MessageBox(stText, ResText(IDS_ERROR_CAPTION), MB_ICONWARNING);
}

void CVimbraDlg::OnPrintFrame() {
    if (!CanCaptureFrame())
        return;
    CString stDir = GetWorkingFolder();
    stDir += "/";

    CString stTemp;
    if (!CaptureFrame(stTemp))
        return;
    PrintFrameFile(stTemp);
    DeleteFileA(stTemp);
    SetCurrentDirectoryA(stDir);
}

void CVimbraDlg::PrintFrameFile(const CString& stBitmap) {
    // Only whether there is a default printer matters here; its blocks are not used further.
    PAGESETUPDLG psd{};
    psd.lStructSize = sizeof psd;
    psd.Flags = PSD_RETURNDEFAULT;
    if (!PageSetupDlg(&psd))
        return;
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);

    HGLOBAL hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
    if (auto* pDevMode = static_cast<DEVMODE*>(GlobalLock(hDevMode))) {
        pDevMode->dmCopies = 1;
        GlobalUnlock(hDevMode);
    }
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = nullptr;
    pd.hDevMode = hDevMode;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE |
               PD_HIDEPRINTTOFILE;
    pd.nFromPage = 0xFFFF;
    pd.nToPage = 0xFFFF;
    pd.nMinPage = 1;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = 1;
    if (!PrintDlg(&pd)) {
        GlobalFree(pd.hDevMode);
        return;
    }
    GlobalUnlock(pd.hDevMode);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);

    const HDC hPrinter = pd.hDC;
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = ResText(IDS_PRINT_DOCUMENT);
    // From here on the user believes the frame goes to the printer: a failure is told.
    bool bPrinted = StartDoc(hPrinter, &di) > 0;
    bPrinted = bPrinted && StartPage(hPrinter) > 0;
    const HDC hMem = CreateCompatibleDC(hPrinter);
    const auto hBitmap = static_cast<HBITMAP>(
        LoadImage(nullptr, stBitmap, IMAGE_BITMAP, kPrintCx, kPrintCy, LR_LOADFROMFILE));
    const HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    // Enlarged ten times on a page that holds it, scaled down to fit on a smaller one.
    const CRect rc =
        FramePrintRect(GetDeviceCaps(hPrinter, HORZRES), GetDeviceCaps(hPrinter, VERTRES));
    StretchBlt(hPrinter, rc.left, rc.top, rc.Width(), rc.Height(), hMem, 0, 0, kPrintCx, kPrintCy,
               SRCCOPY);
    SelectObject(hMem, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    bPrinted = bPrinted && EndPage(hPrinter) > 0;
    // The document goes to the queue here, so this is where a rejected job shows.
    bPrinted = bPrinted && EndDoc(hPrinter) > 0;
    // A document never ended is dropped with its context, not printed.
    DeleteDC(hPrinter);
    if (!bPrinted)
        MessageBox(ResText(IDS_PRINT_FAILED), ResText(IDS_ERROR_CAPTION), MB_ICONWARNING);
}
