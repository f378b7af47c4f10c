// The toolkit's edit fields (toolkit.h): a QLineEdit for a single line, a QPlainTextEdit for a
// page of text, laid over the client area of the edit window's widget. Qt does the editing
// (caret, selection, input methods, Cyrillic typing, its clipboard keys and context menu);
// the dialog's keys go back into the queue as the window's keys.
#include "backend.h"
#include "widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <map>

namespace vp {

namespace {

// Tab, Enter and Escape belong to the dialog: they go to the queue as the edit window's keys,
// where IsDialogMessageA (or the window itself) takes them.
bool isDialogKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Shift is let through, so Shift+Tab, which Qt reports as Key_Backtab, still counts; with
        // Ctrl or Alt held the key is left to the field.
        return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default:
        return false;
    }
}

// The common part of both fields: the window they serve, the dialog's keys, the focus.
template <class Base> class Field : public Base {
public:
    Field(HWND h, QWidget* parent) : Base(parent), m_hwnd(h) {}
    HWND hwnd() const { return m_hwnd; }
    // After this the field may live on until Qt's deferred delete runs; the null handle keeps its
    // keys, changes and focus from being reported for a window that is gone.
    void detach() { m_hwnd = nullptr; }
    // Kept apart from QLineEdit's maxLength, which may be raised to hold a longer text set by the
    // program; editLimit reports this value.
    int limit = 30000;  // characters the user may type (EM_LIMITTEXT)
    bool quiet = false; // a change made through the messages: not the user's

protected:
    // The dialog's keys are taken here, before the base class can act on them, and count as
    // handled even when the field is detached.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (isDialogKey(k)) {
                if (auto* vw = dynamic_cast<VpWidget*>(this->parentWidget()); vw && m_hwnd)
                    vw->deliverKey(k, e->type() == QEvent::KeyPress);
                k->accept();
                return true;
            }
        }
        // Qt asks with ShortcutOverride, ahead of the key press, whether the widget wants the key
        // for itself. Ignoring it without calling the base class leaves the key unclaimed.
        if (e->type() == QEvent::ShortcutOverride && isDialogKey(static_cast<QKeyEvent*>(e))) {
            e->ignore();
            return true;
        }
        return Base::event(e);
    }
    // Refusing here stops Qt's own Tab chain from moving the focus behind the dialog's back.
    bool focusNextPrevChild(bool) override { return false; }
    // Runs for focus given by editFocus as well as by a click, so editFocusedByUser must cope with
    // both.
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        if (m_hwnd)
            editFocusedByUser(m_hwnd);
    }

private:
    HWND m_hwnd;
};

using Line = Field<QLineEdit>;
using Page = Field<QPlainTextEdit>;

// editCreate sets one of the two pointers. QPointer turns null when Qt deletes the field, for
// example along with its parent widget, so a stale entry can be told from a live one.
struct Entry {
    QPointer<Line> line;
    QPointer<Page> page;
    QWidget* widget() const { return line ? static_cast<QWidget*>(line) : page; }
};
std::map<HWND, Entry> g_fields;

// Null both for an unknown handle and for a field Qt has already deleted. With a non-null result,
// a null line therefore means that page is set, which the callers rely on.
Entry* entry(HWND h) {
    auto it = g_fields.find(h);
    return it == g_fields.end() || !it->second.widget() ? nullptr : &it->second;
}

QString text(const Entry& e) {
    return e.line ? e.line->text() : e.page->toPlainText();
}

// Between byte offsets of the UTF-8 text and positions in Qt's text.
int toQt(const QString& s, int bytes) {
    // Cyrillic letters take two bytes each: in "Да!" (5 bytes, 3 positions) byte offset 4 gives
    // position 2. A negative or too large offset means the end, so -1 gives 3.
    const QByteArray u = s.toUtf8();
    if (bytes < 0 || bytes > u.size())
        bytes = (int)u.size();
    return (int)QString::fromUtf8(u.left(bytes)).size();
}
int toBytes(const QString& s, int pos) {
    // The way back: position 2 in "Да!" gives byte offset 4.
    return (int)s.left(pos).toUtf8().size();
}

void readOnlyLook(QWidget* w, bool readOnly) {
    // A read-only field lies on the dialog's face, as the platform's fields do.
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               readOnly ? toQColor(sysColor(COLOR_BTNFACE)) : toQColor(sysColor(COLOR_WINDOW)));
    w->setPalette(p);
}
} // namespace

void toolkit::editCreate(HWND h, DWORD style, const std::string& initial) {
    auto w = wnd(h);
    if (!w || !w->widget)
        return;
    Entry e;
    const QString t = QString::fromUtf8(initial.data(), (qsizetype)initial.size());
    QWidget* field = nullptr;
    if (style & ES_MULTILINE) {
        auto* page = new Page(h, w->widget);
        page->setFrameStyle(QFrame::NoFrame);
        page->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
        page->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
        // Lines wrap at the field's width unless the style asks for horizontal scrolling in either
        // form.
        page->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL))
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        page->setTabChangesFocus(true);
        page->setReadOnly(style & ES_READONLY);
        // Must follow setReadOnly, which chooses interaction flags of its own and would replace
        // these.
        if (style & ES_READONLY)
            page->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        page->limit = 0x7FFFFFFE;
        page->quiet = true;
        page->setPlainText(t);
        page->quiet = false;
        // textChanged also fires for setPlainText, hence the check of quiet. With page as the
        // context object, the connection ends when the page is deleted.
        QObject::connect(page, &QPlainTextEdit::textChanged, page, [page] {
            if (!page->quiet && page->hwnd())
                editChangedByUser(page->hwnd());
        });
        e.page = page;
        field = page;
    } else {
        auto* line = new Line(h, w->widget);
        line->setFrame(false);
        line->setReadOnly(style & ES_READONLY);
        // Must precede setText, which cuts the text to maxLength: an initial text of 40000
        // characters raises the maximum from 30000 to 40000 and stays whole.
        line->setMaxLength(std::max(line->limit, (int)t.size()));
        line->setText(t);
        line->setCursorPosition(0);
        // Unlike textChanged, textEdited is not emitted by setText, so a line needs no check of
        // quiet.
        QObject::connect(line, &QLineEdit::textEdited, line, [line] {
            if (line->hwnd())
                editChangedByUser(line->hwnd());
        });
        e.line = line;
        field = line;
    }
    readOnlyLook(field, style & ES_READONLY);
    field->setEnabled(!(style & WS_DISABLED));
    // Focus given to the window's widget goes on to the field laid over it.
    w->widget->setFocusProxy(field);
    field->show();
    g_fields[h] = e;
}

void toolkit::editDestroy(HWND h) {
    // Looked up directly, not through entry(), which hides an entry whose widget is gone; that one
    // must be erased too.
    auto it = g_fields.find(h);
    if (it == g_fields.end())
        return;
    if (it->second.line)
        it->second.line->detach();
    if (it->second.page)
        it->second.page->detach();
    // Deletion is deferred, so a call made from within one of the field's own signals does not
    // destroy it while it is still running.
    if (QWidget* f = it->second.widget())
        f->deleteLater();
    g_fields.erase(it);
}

void toolkit::editPlace(HWND h, const RECT& r) {
    if (Entry* e = entry(h))
        e->widget()->setGeometry(r.left, r.top, std::max(0, (int)(r.right - r.left)),
                                 std::max(0, (int)(r.bottom - r.top)));
}

void toolkit::editSetFont(HWND h, HFONT font) {
    Entry* e = entry(h);
    auto f = fontObject(font);
    if (e && f)
        e->widget()->setFont(f->qfont);
}

void toolkit::editSetText(HWND h, const std::string& s) {
    Entry* e = entry(h);
    if (!e)
        return;
    const QString t = QString::fromUtf8(s.data(), (qsizetype)s.size());
    // With a limit of 100, a text of 150 characters sets the maximum to 150; a later one of 20
    // brings it back to 100.
    if (e->line) {
        // The limit is on typing: a text set by the program is kept whole.
        e->line->setMaxLength(std::max(e->line->limit, (int)t.size()));
        e->line->setText(t);
        e->line->setCursorPosition(0);
    } else {
        // setPlainText emits textChanged before it returns, so the flag need only span the call.
        e->page->quiet = true;
        e->page->setPlainText(t);
        e->page->quiet = false;
    }
}

std::string toolkit::editText(HWND h) {
    Entry* e = entry(h);
    return e ? text(*e).toStdString() : std::string();
}

std::pair<int, int> toolkit::editSelection(HWND h) {
    Entry* e = entry(h);
    if (!e)
        return {0, 0};
    const QString t = text(*e);
    int start, end;
    if (e->line) {
        // Without a selection selectionStart gives -1, so the caret position stands for both ends.
        start = e->line->hasSelectedText() ? e->line->selectionStart() : e->line->cursorPosition();
        end = e->line->hasSelectedText() ? e->line->selectionEnd() : start;
    } else {
        const QTextCursor c = e->page->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
    return {toBytes(t, start), toBytes(t, end)};
}

void toolkit::editSelect(HWND h, int start, int end) {
    Entry* e = entry(h);
    if (!e)
        return;
    const QString t = text(*e);
    if (start < 0) {
        // No selection; the caret stays.
        if (e->line)
            e->line->deselect();
        else {
            QTextCursor c = e->page->textCursor();
            c.clearSelection();
            e->page->setTextCursor(c);
        }
        return;
    }
    // A negative end means the end of the text, so 0 and -1 select everything. In "Да!" bytes 2 to
    // 4 become positions 1 to 2, the second letter.
    const int a = toQt(t, start), b = toQt(t, end);
    if (e->line) {
        // The second argument is a length; it is negative when end lies before start, which
        // selects backwards and leaves the caret at b, as the page's cursor does below.
        e->line->setSelection(a, b - a);
    } else {
        QTextCursor c = e->page->textCursor();
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        e->page->setTextCursor(c);
    }
}

void toolkit::editReplaceSelection(HWND h, const std::string& s) {
    Entry* e = entry(h);
    if (!e)
        return;
    const QString t = QString::fromUtf8(s.data(), (qsizetype)s.size());
    // Both calls replace the selection, or insert at the caret when there is none.
    if (e->line)
        e->line->insert(t);
    else
        e->page->insertPlainText(t);
}

void toolkit::editSetLimit(HWND h, int chars) {
    Entry* e = entry(h);
    if (!e)
        return;
    if (e->line) {
        e->line->limit = chars;
        // setMaxLength would cut a longer text: with 25 characters present and a limit of 10 the
        // maximum stays 25, while editLimit answers 10.
        e->line->setMaxLength(std::max(chars, (int)e->line->text().size()));
    } else {
        e->page->limit = chars;
    }
}

int toolkit::editLimit(HWND h) {
    Entry* e = entry(h);
    return !e ? 0 : e->line ? e->line->limit : e->page->limit;
}

void toolkit::editSetReadOnly(HWND h, bool readOnly) {
    Entry* e = entry(h);
    if (!e)
        return;
    if (e->line)
        e->line->setReadOnly(readOnly);
    else
        e->page->setReadOnly(readOnly);
    readOnlyLook(e->widget(), readOnly);
}

void toolkit::editSetEnabled(HWND h, bool enabled) {
    if (Entry* e = entry(h))
        e->widget()->setEnabled(enabled);
}

void toolkit::editFocus(HWND h, bool focused) {
    Entry* e = entry(h);
    if (!e)
        return;
    // Focus is dropped only if this field holds it.
    if (focused)
        e->widget()->setFocus(Qt::OtherFocusReason);
    else if (e->widget()->hasFocus())
        e->widget()->clearFocus();
}

} // namespace vp
