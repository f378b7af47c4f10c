// Message boxes.
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstring>

using namespace vp;

// ---- message boxes ----
VP_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Shows a Windows-style message box through QMessageBox and returns the Windows id of the
    // button pressed. MessageBoxA moves the call to the UI thread if needed, then hands over to
    // messageBoxOver, which translates the type bits into an icon, a button table and a default
    // button. That same table turns Qt's answer back into an id after the modal run.
    ensureInitialized();
    if (!isUiThread())
        return callOnUiThread([&] { return MessageBoxA(owner, text, caption, type); });
    return messageBoxOver(nullptr, owner, text, caption, type);
}

int vp::messageBoxOver(QWidget* over, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption)
        caption = "Error"; // Windows' own default caption
    // An installed test hook answers in place of the dialog. It comes after the caption default,
    // so the request never carries a null caption or text.
    if (const TestHooks* t = testHooks(); t && t->messageBox) {
        VP_MSGBOXREQUEST req{owner, text ? text : "", caption, type};
        return t->messageBox(&req, t->messageBoxContext);
    }
    HWND top = owner ? topLevelOf(owner) : nullptr;
    auto ow = wnd(top);
    // An explicit widget wins as parent, then the frame of the owner's top-level window; with
    // neither, the box has no parent.
    QMessageBox box(over ? over : ow && ow->frame ? static_cast<QWidget*>(ow->frame) : nullptr);
    box.setWindowTitle(QString::fromUtf8(caption));
    box.setText(QString::fromUtf8(text ? text : ""));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct B {
        QMessageBox::StandardButton q;
        int id;
    };
    // Kept in Windows' button order, because the default button is chosen by index into it.
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (auto& b : buttons)
        set |= b.q;
    box.setStandardButtons(set);
    // The default-button bits become a zero-based index: MB_DEFBUTTON2 is 0x100, giving 1, which
    // is No for MB_YESNO. An index past the table leaves the choice to Qt.
    size_t def = ((type & MB_DEFMASK) >> 8);
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].q);
    runQtDialogModal(box, top);
    // No button clicked (closed, or the loop ended): the only button, else Cancel.
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return buttons.size() == 1 ? buttons[0].id : IDCANCEL;
    QMessageBox::StandardButton sb = box.standardButton(clicked);
    for (auto& b : buttons)
        if (b.q == sb)
            return b.id;
    return IDCANCEL;
}
