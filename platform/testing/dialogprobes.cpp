// Test support (vp_test.h) for the dialogs Qt draws for the layer (file dialogs, message boxes,
// the print dialog): the texts they show, typing into them, their name completion list.
#include "vp_test.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {
// A mnemonic's marker is no text the user reads.
QString shown(QString s) {
    // Drops each "&" that is not followed by another, so "&Open" reads "Open" and the escaped pair
    // in "A&&B" comes out as one "&".
    return s.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Appends the title in brackets, then the text of the visible widgets, each ended by a newline.
// Widgets without text add nothing.
void dialogTexts(QDialog* d, QByteArray& out) {
    out += "[" + d->windowTitle().toUtf8() + "]\n";
    for (QWidget* w : d->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(d))
            continue;
        // One branch at most fills this. A line edit inside a combo box is passed over, since the
        // combo reports its current text itself. An icon-only button gives its tooltip, a header
        // one line for each section not hidden.
        QString t;
        if (auto* l = qobject_cast<QLabel*>(w))
            t = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QComboBox*>(w->parent()))
            t = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            t = c->currentText();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            t = b->text().isEmpty() ? b->toolTip() : b->text();
        else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    t += (t.isEmpty() ? "" : "\n") +
                         h->model()->headerData(i, h->orientation()).toString();
        t = shown(t).trimmed();
        if (!t.isEmpty())
            out += t.toUtf8() + '\n';
    }
}
} // namespace

VP_API int VpGetShownDialogTexts(LPSTR buf, int n) {
    QWidget* active = QApplication::activeModalWidget();
    QByteArray text;
    // The active modal dialog is left out here and appended last, so it appears once and at the
    // end.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != active)
            dialogTexts(d, text);
    if (auto* d = qobject_cast<QDialog*>(active); d && d->isVisible())
        dialogTexts(d, text);
    // A visible dialog adds at least its brackets, so empty text means that none is shown.
    if (text.isEmpty())
        return -1;
    // The copy is cut to fit, but the result is the full length: with n = 4, "[Open]\n" stores
    // "[Op" and returns 7.
    if (buf && n > 0) {
        int len = std::min(n - 1, (int)text.size());
        memcpy(buf, text.constData(), (size_t)len);
        buf[len] = '\0';
    }
    return (int)text.size();
}

VP_API BOOL VpTypeToModal(LPCSTR utf8) {
    QWidget* target = QApplication::activeModalWidget();
    if (!target || !utf8)
        return FALSE;
    if (QWidget* f = target->focusWidget())
        target = f;
    // The key code is 0 and only the text carries the character, so widgets that insert text react
    // and key shortcuts do not.
    for (QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &up);
    }
    return TRUE;
}

VP_API BOOL VpIsCompletionListShown(void) {
    // A completer's popup is an item view with a window of its own, hence the search among
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QAbstractItemView*>(w) && w->isVisible())
            return TRUE;
    return FALSE;
}
