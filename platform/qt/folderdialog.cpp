// The folder browser: a QFileDialog choosing a directory, shown with our own loop, or the test
// responder; the chosen folder comes back as an item list holding its path.
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// One item with the path and its NUL, then the empty item that ends the list.
PIDLIST_ABSOLUTE makeList(const std::string& path) {
    size_t cb = sizeof(USHORT) + path.size() + 1;
    if (cb > 0xFFFF)
        return nullptr;
    auto* p = static_cast<BYTE*>(malloc(cb + sizeof(USHORT))); // freed by CoTaskMemFree
    if (!p)
        return nullptr;
    USHORT n = (USHORT)cb, end = 0;
    memcpy(p, &n, sizeof n);
    memcpy(p + sizeof n, path.c_str(), path.size() + 1);
    memcpy(p + cb, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(p);
}

// The path an item list holds; false for a list that is not one of ours.
bool pathOf(PCIDLIST_ABSOLUTE pidl, std::string& out) {
    if (!pidl)
        return false;
    auto* p = reinterpret_cast<const BYTE*>(pidl);
    USHORT cb;
    memcpy(&cb, p, sizeof cb);
    if (cb <= sizeof(USHORT))
        return false;
    const char* s = reinterpret_cast<const char*>(p + sizeof cb);
    size_t len = cb - sizeof(USHORT) - 1;
    if (s[len] != '\0')
        return false;
    out.assign(s, len);
    return true;
}

std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

bool isFolder(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

VP_API void CoTaskMemFree(LPVOID pv) {
    free(pv);
}

VP_API BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE pidl, LPSTR out, DWORD cch, int) {
    std::string path;
    if (!out || cch == 0)
        return FALSE;
    if (!pathOf(pidl, path) || path.size() + 1 > cch) {
        out[0] = '\0';
        return FALSE;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return TRUE;
}

VP_API PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA bi) {
    vp::ensureInitialized();
    if (!bi)
        return nullptr;
    if (!vp::isUiThread())
        return vp::callOnUiThread([&] { return SHBrowseForFolderA(bi); });
    std::string root;
    bool hasRoot = pathOf(bi->pidlRoot, root);
    std::string chosen;
    if (const vp::TestHooks* t = vp::testHooks(); t && t->folderBrowser) {
        VP_FOLDERBROWSERREQUEST req{bi->hwndOwner, bi->lpszTitle, bi->ulFlags,
                                    hasRoot ? root.c_str() : nullptr};
        LPCSTR answer = t->folderBrowser(&req, t->folderBrowserContext);
        if (!answer)
            return nullptr;
        chosen = answer;
    } else {
        HWND top = bi->hwndOwner ? vp::topLevelOf(bi->hwndOwner) : nullptr;
        auto ow = vp::wnd(top);
        QFileDialog dlg(ow && ow->frame ? static_cast<QWidget*>(ow->frame) : nullptr);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        if (bi->lpszTitle)
            dlg.setWindowTitle(QString::fromUtf8(bi->lpszTitle));
        // The top of the tree is the user's home folder; a root starts the dialog there.
        dlg.setDirectory(hasRoot ? QFile::decodeName(root.c_str()) : QDir::homePath());
        vp::runQtDialogModal(dlg, top);
        if (dlg.result() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return nullptr;
        chosen = QFile::encodeName(dlg.selectedFiles().first()).toStdString();
    }
    chosen = withoutTrailingSlash(chosen);
    if ((bi->ulFlags & BIF_RETURNONLYFSDIRS) && !isFolder(chosen))
        return nullptr;
    if (bi->pszDisplayName) {
        size_t slash = chosen.rfind('/');
        std::string name =
            slash == std::string::npos || chosen == "/" ? chosen : chosen.substr(slash + 1);
        size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        memcpy(bi->pszDisplayName, name.data(), n);
        bi->pszDisplayName[n] = '\0';
    }
    return makeList(chosen);
}
