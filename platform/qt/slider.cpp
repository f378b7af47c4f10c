// The toolkit's slider (toolkit.h): the trackbar drawn and measured as the Qt style's slider.
#include "backend.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {
QStyleOptionSlider option(const vp::toolkit::SliderLook& look) {
    using vp::toolkit::SliderTicks;
    QStyleOptionSlider opt;
    opt.rect = QRect(0, 0, look.client.right, look.client.bottom);
    opt.orientation = look.vertical ? Qt::Vertical : Qt::Horizontal;
    opt.minimum = look.min;
    opt.maximum = look.max;
    opt.sliderPosition = look.pos;
    opt.sliderValue = look.pos;
    opt.pageStep = look.page;
    opt.singleStep = look.line;
    opt.tickInterval = look.tickInterval;
    opt.tickPosition = look.ticks == SliderTicks::Both    ? QSlider::TicksBothSides
                       : look.ticks == SliderTicks::Above ? QSlider::TicksAbove
                                                          : QSlider::TicksBelow;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (look.ticksDrawn)
        opt.subControls |= QStyle::SC_SliderTickmarks;
    opt.palette = QApplication::palette();
    opt.state = look.vertical ? QStyle::State_None : QStyle::State_Horizontal;
    if (look.enabled)
        opt.state |= QStyle::State_Enabled;
    if (look.focused)
        opt.state |= QStyle::State_HasFocus;
    return opt;
}

QRect part(const QStyleOptionSlider& opt, QStyle::SubControl which) {
    return QApplication::style()->subControlRect(QStyle::CC_Slider, &opt, which, nullptr);
}
} // namespace

namespace {
// Where the thumb's middle stands at a position, along the slider.
int centreAt(const QStyleOptionSlider& opt, int value) {
    QRect groove = part(opt, QStyle::SC_SliderGroove);
    QRect handle = part(opt, QStyle::SC_SliderHandle);
    bool horz = opt.orientation == Qt::Horizontal;
    int len = horz ? handle.width() : handle.height();
    int span = (horz ? groove.width() : groove.height()) - len;
    return (horz ? groove.left() : groove.top()) + len / 2 +
           QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, value, std::max(1, span));
}

// The selected span as the style shows a selection: the palette's highlight, here over the
// groove's middle between the thumb's middles at its ends, with a mark across the groove at
// each end so that a span of one position shows too.
void drawSelection(QPainter& p, const QStyleOptionSlider& opt, int from, int to) {
    QRect groove = part(opt, QStyle::SC_SliderGroove);
    bool horz = opt.orientation == Qt::Horizontal;
    int a = centreAt(opt, from), b = centreAt(opt, to);
    int mid = horz ? groove.center().y() : groove.center().x();
    // Darker than the highlight that the style fills the groove with up to the thumb, so the
    // span shows there too.
    QColor fill =
        opt.palette
            .color(opt.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
                   QPalette::Highlight)
            .darker(170);
    const int half = 2; // a band 5 pixels across, the marks 9
    QRect band = horz ? QRect(QPoint(a, mid - half), QPoint(b, mid + half))
                      : QRect(QPoint(mid - half, a), QPoint(mid + half, b));
    p.fillRect(band, fill);
    for (int end : {a, b})
        p.fillRect(horz ? QRect(end, mid - 2 * half, 1, 4 * half + 1)
                        : QRect(mid - 2 * half, end, 4 * half + 1, 1),
                   fill);
}
} // namespace

void vp::toolkit::drawSlider(HDC dc, const SliderLook& look) {
    auto dcObj = handles().get<DC>(dc, Kind::DC);
    if (!dcObj)
        return;
    const QStyleOptionSlider opt = option(look);
    withTarget(*dcObj, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.translate(o);
        QStyle* style = QApplication::style();
        if (!look.selection) {
            style->drawComplexControl(QStyle::CC_Slider, &opt, &p, nullptr);
            return;
        }
        // The groove, the selection in it, then the ticks and the thumb over both.
        QStyleOptionSlider part = opt;
        part.subControls = QStyle::SC_SliderGroove;
        style->drawComplexControl(QStyle::CC_Slider, &part, &p, nullptr);
        drawSelection(p, opt, look.selStart, look.selEnd);
        part.subControls = opt.subControls & ~QStyle::SC_SliderGroove;
        style->drawComplexControl(QStyle::CC_Slider, &part, &p, nullptr);
    });
}

RECT vp::toolkit::sliderPart(const SliderLook& look, SliderPart which) {
    QRect q = part(option(look),
                   which == SliderPart::Thumb ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove);
    return RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
}

int vp::toolkit::sliderValueAt(const SliderLook& look, int x, int y) {
    const QStyleOptionSlider opt = option(look);
    QRect groove = part(opt, QStyle::SC_SliderGroove);
    QRect handle = part(opt, QStyle::SC_SliderHandle);
    bool horz = !look.vertical;
    int len = horz ? handle.width() : handle.height();
    int start = horz ? groove.left() : groove.top();
    int span = (horz ? groove.width() : groove.height()) - len;
    int at = (horz ? x : y) - start - len / 2;
    return QStyle::sliderValueFromPosition(opt.minimum, opt.maximum, at, std::max(1, span));
}
