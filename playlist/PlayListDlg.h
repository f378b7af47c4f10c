// The playlist pane beside the picture (dialog 131): the recordings to play in turn by their
// full paths, the current one drawn in red, a double-click to play one, and at the end of a
// recording the next one, after the last the first. Its context menu adds files and folder
// trees, removes entries, clears the list and hides the pane; files and folders dropped on it
// are added. Held by the main window (CVimbraDlg::m_PlayList), which it reaches as the
// application's main window to open, close and play; the video window hands it drops too.
#pragma once

#include "afx.h"

#include <string>
#include <unordered_set>
#include <vector>

class CVimbraDlg;

// The dropped name at index i, read whole whatever its length; empty when there is none.
CString DroppedName(HDROP hDrop, UINT i);
// Looks up a path as a directory search for exactly that path does (closed at once): FALSE
// when it cannot be found, else TRUE with bFolder telling whether it is a folder.
BOOL FindDroppedPath(const CString& stPath, BOOL& bFolder);

class CPlayListDlg : public CDialog {
public:
    enum { IDD = 131 }; // IDD_PLAYLIST

    explicit CPlayListDlg(CWnd* pParent = nullptr);

    // The pane and the splitter bar are part of the main window's layout; read and written by
    // the main window only.
    BOOL m_bShowPlayList;
    CListCtrl m_List;
    CStringArray m_Files; // full paths, in list order
    int m_iCurrent;       // index into m_Files, or -1

    // Adding (PlayListAdd.cpp). AddFile is the one gate into the list: TRUE when the path is
    // in the list afterwards, newly added or already there.
    BOOL AddFile(const CString& stPath, BOOL bSetCurrent);
    void AddFiles();
    void AddFolder();
    void ScanFolder(const CString& stFolder);

    // Makes entry iIndex the current one (drawn in red), as playing it from the list does.
    void SetCurrentEntry(int iIndex);
    void DeleteSelected();
    void ClearList();
    void PlayNext();
    afx_msg void OnDropFiles(HDROP hDropInfo);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void ResizeList();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClickList(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    CVimbraDlg* MainWindow() const;
    // Redraws every item and the background, so that the red mark moves.
    void RedrawList();
    void ScanFolderOnce(const CString& stFolder, std::unordered_set<std::string>& entered);

    // The duplicate check's view of m_Files (PlayListAdd.cpp), so that it does not compare the
    // new path with every entry (a folder tree of many thousands of files): each entry's file
    // identity as it was when added (empty: it did not exist), and sets of those identities
    // and of the entries' case-folded paths, all of them and those that did not exist.
    // ForgetEntry is called before entry i leaves m_Files, ForgetAll when all do.
    void ForgetEntry(int iIndex);
    void ForgetAll();
    std::vector<std::string> m_FileIdentities;
    std::unordered_multiset<std::string> m_FoldedFiles;
    std::unordered_set<std::string> m_FoldedMissing;
    std::unordered_set<std::string> m_Identities;
};
