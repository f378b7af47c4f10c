// The toolkit's dialog buttons (toolkit.h): push buttons, check boxes and group boxes drawn as
// the Qt style draws its own, in the context's font.
#include "backend.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

// Resolves the context and its font, turns the look into Qt's rectangle, text and state flags,
// then paints one button through withTarget, whose callback runs under the window's lock. A handle
// that is not a live device context draws nothing. The shared state flags are built first, and
// each kind then adds or removes its own in a style option that the application's style draws.
void vp::toolkit::drawDialogButton(HDC dc, const DialogButtonLook& look) {
    auto dcObj = handles().get<DC>(dc, Kind::DC);
    if (!dcObj)
        return;
    auto fontObj = fontObject(dcObj->font);
    const QFont font = fontObj ? fontObj->qfont : QApplication::font();
    // QRect takes a width and height, so right and bottom are exclusive: left 10 and right 85 give
    // width 75, covering columns 10 to 84.
    const QRect rect(look.rect.left, look.rect.top, look.rect.right - look.rect.left,
                     look.rect.bottom - look.rect.top);
    const QString text = QString::fromUtf8(look.text.data(), (qsizetype)look.text.size());
    QStyle* style = QApplication::style();
    QStyle::State state = look.enabled ? QStyle::State_Enabled : QStyle::State_None;
    if (look.focused)
        state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    withTarget(*dcObj, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        // The clip is in image coordinates, so it must be set before the translation; afterwards
        // it would be shifted by the origin.
        p.setClipRect(clip);
        p.translate(o);
        p.setFont(font);
        QPalette palette = QApplication::palette();
        switch (look.kind) {
        case DialogButtonKind::Push: {
            QStyleOptionButton opt;
            opt.rect = rect;
            opt.text = text;
            opt.palette = palette;
            // The style measures with these metrics while the painter draws with its own font, so
            // both must come from the same font.
            opt.fontMetrics = QFontMetrics(font);
            opt.state = state | (look.pushed ? QStyle::State_Sunken : QStyle::State_Raised);
            if (look.isDefault)
                opt.features |= QStyleOptionButton::DefaultButton;
            style->drawControl(QStyle::CE_PushButton, &opt, &p, nullptr);
            break;
        }
        case DialogButtonKind::Check: {
            QStyleOptionButton opt;
            opt.rect = rect;
            opt.text = text;
            opt.palette = palette;
            opt.fontMetrics = QFontMetrics(font);
            opt.state = state | (look.checked ? QStyle::State_On : QStyle::State_Off);
            if (look.pushed)
                opt.state |= QStyle::State_Sunken;
            style->drawControl(QStyle::CE_CheckBox, &opt, &p, nullptr);
            break;
        }
        case DialogButtonKind::Group: {
            QStyleOptionGroupBox opt;
            opt.rect = rect;
            opt.text = text;
            opt.palette = palette;
            opt.fontMetrics = QFontMetrics(font);
            // A group box never shows focus, even when the look asks for it.
            opt.state = state & ~QStyle::State_HasFocus;
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            opt.textAlignment = Qt::AlignLeft;
            opt.textColor = palette.color(look.enabled ? QPalette::Active : QPalette::Disabled,
                                          QPalette::WindowText);
            style->drawComplexControl(QStyle::CC_GroupBox, &opt, &p, nullptr);
            break;
        }
        }
    });
}
