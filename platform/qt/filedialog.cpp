// The open and save file dialogs: QFileDialog shown with our own loop, or the test responder;
// the result is written back as Windows writes it.
#include "backend.h"
#include "filenames.h"
#include "testhooks.h"
#include "widgets.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
thread_local DWORD t_error = 0;

using vp::Filter;
using vp::parseFilter;
using vp::splitLines;
using vp::withDefaultExtension;

BOOL writeResult(LPOPENFILENAMEA ofn, const std::vector<std::string>& paths, DWORD filterIndex) {
    return vp::writeFileResult(ofn, paths, filterIndex, t_error);
}
// OFN_OVERWRITEPROMPT: a save dialog that chose an existing file asks whether to replace it,
// in Qt's own words; No keeps the dialog open. The real dialog asks over itself (over, which
// stays on screen), the responder's session over the owner.
bool overwriteRefused(LPOPENFILENAMEA ofn, bool save, const std::vector<std::string>& paths,
                      QWidget* over = nullptr) {
    if (!save || !(ofn->Flags & OFN_OVERWRITEPROMPT) || paths.size() != 1)
        return false;
    std::string path = withDefaultExtension(ofn, paths[0]);
    DWORD a = vp::fileAttributes(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size_t s = path.rfind('/');
    const QString name = QString::fromUtf8(s == std::string::npos ? path : path.substr(s + 1));
    const QByteArray text =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(name)
            .toUtf8();
    const QByteArray caption = ofn->lpstrTitle
                                   ? QByteArray(ofn->lpstrTitle)
                                   : QCoreApplication::translate("QFileDialog", "Save As").toUtf8();
    return vp::messageBoxOver(over, ofn->hwndOwner, text.constData(), caption.constData(),
                              MB_YESNO | MB_ICONWARNING) != IDYES;
}

// Qt's dialog, with the question about an existing file asked while it is still shown, and
// the name completion list closed whenever the dialog changes folder (a typed folder and
// Return would otherwise leave it open over the file type list).
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, LPOPENFILENAMEA ofn, bool save)
        : QFileDialog(parent), m_ofn(ofn), m_save(save) {
        connect(this, &QFileDialog::directoryEntered, this, &FileDialog::closeCompletion);
        // What the dialog accepts, as it accepts it: read again after it has closed, the
        // selection may have moved on to another file (one typed earlier) that nobody asked
        // about.
        connect(this, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
            m_chosen.clear();
            for (const QString& f : files)
                m_chosen.push_back(f.toStdString());
        });
    }
    const std::vector<std::string>& chosen() const { return m_chosen; }
    void accept() override {
        std::vector<std::string> paths;
        for (const QString& f : selectedFiles())
            paths.push_back(f.toStdString());
        if (overwriteRefused(m_ofn, m_save, paths, this))
            return;
        QFileDialog::accept();
        // Still shown: a typed folder was entered (or a name refused).
        if (isVisible())
            closeCompletion();
    }

private:
    void closeCompletion() {
        for (auto* edit : findChildren<QLineEdit*>())
            if (QCompleter* c = edit->completer(); c && c->popup())
                c->popup()->hide();
    }
    LPOPENFILENAMEA m_ofn;
    bool m_save;
    std::vector<std::string> m_chosen;
};

BOOL runDialog(LPOPENFILENAMEA ofn, bool save) {
    vp::ensureInitialized();
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA) - 2 * sizeof(DWORD) - sizeof(void*)) {
        t_error = 0xFFFF;
        return FALSE;
    }
    if (!vp::isUiThread())
        return vp::callOnUiThread([&] { return runDialog(ofn, save); });
    // Kept until the next dialog, so that a responder may keep the request it was given.
    static thread_local std::vector<Filter> filters;
    static thread_local std::string initialFile;
    filters = parseFilter(ofn->lpstrFilter);
    initialFile = ofn->lpstrFile ? std::string(ofn->lpstrFile) : std::string();
    DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
    if (const vp::TestHooks* t = vp::testHooks(); t && t->fileDialog) {
        VP_FILEDIALOGREQUEST req{};
        req.owner = ofn->hwndOwner;
        req.save = save;
        req.title = ofn->lpstrTitle;
        req.filterCount = (int)std::min<size_t>(filters.size(), 16);
        for (int i = 0; i < req.filterCount; ++i) {
            req.filterDescriptions[i] = filters[(size_t)i].description.c_str();
            req.filterPatterns[i] = filters[(size_t)i].pattern.c_str();
        }
        req.filterIndex = index;
        req.flags = ofn->Flags;
        req.initialDir = ofn->lpstrInitialDir;
        req.initialFile = initialFile.c_str();
        req.defExt = ofn->lpstrDefExt;
        for (;;) {
            LPCSTR answer = t->fileDialog(&req, t->fileDialogContext);
            if (!answer) {
                t_error = 0;
                return FALSE;
            }
            std::vector<std::string> paths = splitLines(answer);
            if (!overwriteRefused(ofn, save, paths))
                return writeResult(ofn, paths, index);
        }
    }
    HWND top = ofn->hwndOwner ? vp::topLevelOf(ofn->hwndOwner) : nullptr;
    auto ow = vp::wnd(top);
    FileDialog dlg(ow && ow->frame ? static_cast<QWidget*>(ow->frame) : nullptr, ofn, save);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save                                  ? QFileDialog::AnyFile
                    : (ofn->Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
    if (ofn->lpstrTitle)
        dlg.setWindowTitle(QString::fromUtf8(ofn->lpstrTitle));
    // Qt takes a filter's patterns from the parenthesised end of its name; the dialog shows the
    // name without that end, so the user sees each description exactly as the program gave it.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    QStringList names;
    for (const Filter& f : filters) {
        QString patterns = QString::fromUtf8(f.pattern.c_str()).replace(';', ' ').simplified();
        names << QString::fromUtf8(f.description.c_str()) + " (" + patterns + ")";
    }
    if (!names.isEmpty()) {
        dlg.setNameFilters(names);
        dlg.selectNameFilter(names.value((int)index - 1, names.first()));
    }
    char cwd[4096];
    QString dir = ofn->lpstrInitialDir ? QString::fromUtf8(ofn->lpstrInitialDir)
                                       : QString::fromUtf8(getcwd(cwd, sizeof cwd) ? cwd : ".");
    dlg.setDirectory(dir);
    if (!initialFile.empty())
        dlg.selectFile(QString::fromUtf8(initialFile.c_str()));
    if (ofn->lpstrDefExt)
        dlg.setDefaultSuffix(QString::fromUtf8(ofn->lpstrDefExt));
    // The question about an existing file is ours (FileDialog::accept), asked as a message box
    // with our own loop (Qt's would run a loop of its own inside the dialog's).
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    vp::runQtDialogModal(dlg, top);
    if (dlg.result() != QDialog::Accepted) {
        t_error = 0;
        return FALSE;
    }
    const std::vector<std::string>& paths = dlg.chosen();
    DWORD chosen = (DWORD)names.indexOf(dlg.selectedNameFilter()) + 1;
    return writeResult(ofn, paths, chosen ? chosen : index);
}
} // namespace

VP_API BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return runDialog(ofn, false);
}
VP_API BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return runDialog(ofn, true);
}
namespace vp {
void setCommDlgError(DWORD error) {
    t_error = error;
}
} // namespace vp

VP_API DWORD CommDlgExtendedError(void) {
    return t_error;
}
