// Putting files into the playlist: one path (the gate every entry passes), a multiple
// selection from the open dialog, and whole folder trees from the folder browser or a drop.
#include "app/VimbraApp.h"
#include "app/VimbraDlg.h"
#include "playlist/PlayListDlg.h"
#include "res/Texts.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The selection comes back as the folder and every name; 1 MiB holds thousands of names.
constexpr DWORD kSelectionBufferBytes = 1u << 20;
// Any path the system allows fits.
constexpr int kFolderPathBytes = 32768;

// The identity of a file or folder on its file system (device and inode), so that two paths
// to one (a link and its target, two letter cases on a FAT stick) are told to be one; empty
// when it cannot be read.
std::string FileIdentity(const CString& stPath) {
    HANDLE hFile = CreateFileA(stPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL bRead = GetFileInformationByHandle(hFile, &info);
    CloseHandle(hFile);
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
    if (ClaimingDecoder(MainWindow()->m_Decoders, stPath, ClaimRule::PlayList) == nullptr)
        return FALSE;

    // One file is listed once. Two paths that both exist are one entry when they name the
    // same file; when either does not exist, when they are equal without regard to case.
    int iIndex = -1;
    const std::string stKey = Folded(stPath);
    const std::string stIdentity = FileIdentity(stPath);
    const bool bListed = stIdentity.empty()
                             ? m_FoldedFiles.count(stKey) != 0
                             : m_Identities.count(stIdentity) != 0 || m_FoldedMissing.count(stKey);
    if (bListed) {
        if (!bSetCurrent)
            return TRUE; // already listed: nothing changes
        for (size_t i = 0; i < m_FileIdentities.size() && iIndex < 0; ++i) {
            const std::string& stOther = m_FileIdentities[i];
            if (!stIdentity.empty() && !stOther.empty() ? stOther == stIdentity
                                                        : Folded(m_Files[i]) == stKey)
                iIndex = static_cast<int>(i);
        }
    }
    if (iIndex < 0) {
        iIndex = m_List.GetItemCount();
        m_List.InsertItem(iIndex, stPath);
        m_Files.Add(stPath);
        m_FileIdentities.push_back(stIdentity);
        m_FoldedFiles.insert(stKey);
        if (stIdentity.empty())
            m_FoldedMissing.insert(stKey);
        else
            m_Identities.insert(stIdentity);
    }
    if (bSetCurrent) {
        m_iCurrent = iIndex;
        RedrawList();
    }
    return TRUE;
}

void CPlayListDlg::ForgetEntry(int iIndex) {
    const std::string stKey = Folded(m_Files[iIndex]);
    const std::string& stIdentity = m_FileIdentities[size_t(iIndex)];
    m_FoldedFiles.erase(m_FoldedFiles.find(stKey));
    if (stIdentity.empty())
        m_FoldedMissing.erase(stKey);
    else
        m_Identities.erase(stIdentity);
    m_FileIdentities.erase(m_FileIdentities.begin() + iIndex);
}

void CPlayListDlg::ForgetAll() {
    m_FileIdentities.clear();
    m_FoldedFiles.clear();
    m_FoldedMissing.clear();
    m_Identities.clear();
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
    dlg.m_ofn.lpstrTitle = ResText(IDS_OPEN_TITLE);
    if (dlg.DoModal() == IDOK) {
        POSITION pos = dlg.GetStartPosition();
        while (pos != nullptr)
            AddFile(dlg.GetNextPathName(pos), FALSE);
    } else if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        // Never silence: the user picked files and would otherwise see nothing happen.
        MessageBox(ResText(IDS_TOO_MANY_FILES), ResText(IDS_ERROR_CAPTION), MB_ICONWARNING);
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
    bi.lpszTitle = ResText(IDS_FOLDER_TITLE);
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
    const std::string stIdentity = FileIdentity(stFolder);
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
