// The desktop's clipboard through Qt's: the text is offered as text/plain in UTF-8, as desktop
// programs read it.
#include "backend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void vp::toolkit::setClipboardText(const std::u16string& text) {
    QGuiApplication::clipboard()->setText(QString::fromUtf16(text.data(), (qsizetype)text.size()),
                                          QClipboard::Clipboard);
}

void vp::toolkit::clearClipboard() {
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

bool vp::toolkit::clipboardText(std::u16string& text) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return false;
    QString s = data->text();
    text.assign(reinterpret_cast<const char16_t*>(s.utf16()), (size_t)s.size());
    return true;
}
