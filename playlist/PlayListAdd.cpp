// Putting files into the playlist: one path (the gate every entry passes), a multiple
// selection from the open dialog, and whole folder trees from the folder browser or a drop.
#include "app/VimbraApp.h"
#include "app/VimbraDlg.h"
#include "playlist/PlayListDlg.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The selection comes back as the folder and every name; 1 MiB holds thousands of names.
constexpr DWORD kSelectionBufferBytes = 1u << 20;
// Any path the system allows fits.
constexpr int kFolderPathBytes = 32768;

// The folder's identity on its file system, so that a scan can tell that two paths (a link
// and its target) are one folder; empty when it cannot be read.
std::string FolderIdentity(const CString& stFolder) {
    HANDLE hFolder = CreateFileA(stFolder.IsEmpty() ? "/" : stFolder.GetString(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFolder == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL bRead = GetFileInformationByHandle(hFolder, &info);
    CloseHandle(hFolder);
    if (!bRead)
        return {};
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
           ":" + std::to_string(info.nFileIndexLow);
}

std::string Folded(const CString& stPath) {
    CString stFolded = stPath;
    stFolded.MakeLower();
    return stFolded.GetString();
}

} // namespace

BOOL CPlayListDlg::AddFile(const CString& stPath, BOOL bSetCurrent) {
    if (stPath.GetLength() < 3)
        return FALSE;
    // Only the last three characters count: no dot is needed before them.
    const CString stTail = stPath.Right(3);
    const CPtrArray& decoders = MainWindow()->m_Decoders;
    bool bClaimed = false;
    for (INT_PTR i = 0; i < decoders.GetSize() && !bClaimed; ++i) {
        const auto* pDecoder = static_cast<const DecoderLibrary*>(decoders[i]);
        bClaimed = stTail.CompareNoCase(pDecoder->stExtension) == 0;
    }
    if (!bClaimed)
        return FALSE;

    int iIndex = -1;
    const std::string stKey = Folded(stPath);
    if (m_FoldedFiles.count(stKey) != 0) {
        if (!bSetCurrent)
            return TRUE; // already listed: nothing changes
        for (INT_PTR i = 0; i < m_Files.GetSize() && iIndex < 0; ++i)
            if (m_Files[i].CompareNoCase(stPath) == 0)
                iIndex = static_cast<int>(i);
    }
    if (iIndex < 0) {
        iIndex = m_List.GetItemCount();
        m_List.InsertItem(iIndex, stPath);
        m_Files.Add(stPath);
        m_FoldedFiles.insert(stKey);
    }
    if (bSetCurrent) {
        m_iCurrent = iIndex;
        RedrawList();
    }
    return TRUE;
}

void CPlayListDlg::AddFiles() {
    const CString stDir = GetWorkingFolder();
    CVimbraDlg* pMain = MainWindow();
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER,
                    nullptr, pMain);
    std::vector<char> selection(kSelectionBufferBytes, '\0');
    dlg.m_ofn.lpstrFile = selection.data();
    dlg.m_ofn.nMaxFile = kSelectionBufferBytes;
    // The filter holds its own NULs, which the constructor's "|" form cannot carry.
    dlg.m_ofn.lpstrFilter = pMain->m_stFilter.GetString();
    dlg.m_ofn.lpstrTitle = "Open Media File...";
    if (dlg.DoModal() == IDOK) {
        POSITION pos = dlg.GetStartPosition();
        while (pos != nullptr)
            AddFile(dlg.GetNextPathName(pos), FALSE);
    } else if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        // Never silence: the user picked files and would otherwise see nothing happen.
        MessageBox("Выбрано слишком много файлов сразу. Добавьте их в несколько приёмов.", "Ошибка",
                   MB_ICONWARNING);
    }
    SetCurrentDirectoryA(stDir);
}

void CPlayListDlg::AddFolder() {
    const CString stDir = GetWorkingFolder();
    char szDisplayName[MAX_PATH] = {};
    BROWSEINFOA bi{};
    bi.hwndOwner = MainWindow()->GetSafeHwnd();
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = szDisplayName;
    bi.lpszTitle = "Выбор папки:";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
    if (pidl != nullptr) {
        std::vector<char> path(kFolderPathBytes, '\0');
        const BOOL bPath = SHGetPathFromIDListEx(pidl, path.data(), kFolderPathBytes, 0);
        CoTaskMemFree(pidl);
        CString stFolder = bPath ? CString(path.data()) : CString();
        // The root "/" becomes "", so that its entries read "/x.mpg".
        if (!stFolder.IsEmpty() && stFolder[stFolder.GetLength() - 1] == '/')
            stFolder = stFolder.Left(stFolder.GetLength() - 1);
        if (bPath)
            ScanFolder(stFolder);
    }
    SetCurrentDirectoryA(stDir);
}

void CPlayListDlg::ScanFolder(const CString& stFolder) {
    // Every folder entered in this scan, so that a link back into the tree ends the walk
    // instead of recursing without end.
    std::unordered_set<std::string> entered;
    ScanFolderOnce(stFolder, entered);
}

void CPlayListDlg::ScanFolderOnce(const CString& stFolder,
                                  std::unordered_set<std::string>& entered) {
    const std::string stIdentity = FolderIdentity(stFolder);
    if (stIdentity.empty() || !entered.insert(stIdentity).second)
        return;
    WIN32_FIND_DATAA fd{};
    HANDLE hFind = FindFirstFileA(stFolder + "/*.*", &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString stName = fd.cFileName;
        if (stName == "." || stName == "..")
            continue;
        const CString stFull = stFolder + "/" + stName;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            AddFile(stFull, FALSE);
        else if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ScanFolderOnce(stFull, entered);
        // A link to a folder is not entered: one to "/" would walk the whole machine. The
        // folder the user picked is entered even when it is a link.
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
}
