// The list view's scroll bars, drawn, measured and hit in the widget style.
#include "backend.h"
#include "listview.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace vp::listview {

// ---- the scroll bars ----
// In the bar's own coordinates, with (0, 0) at its top left, as the style computes its parts.
QStyleOptionSlider barOption(HWND h, ListState& s, const Layout& l, bool vertical) {
    // Pressing, dragging and painting all build their option here, so the parts that are hit match
    // the parts that are drawn.
    QStyleOptionSlider o;
    RECT r = vertical ? l.vrect : l.hrect;
    o.rect = QRect(0, 0, r.right - r.left, r.bottom - r.top);
    o.orientation = vertical ? Qt::Vertical : Qt::Horizontal;
    o.minimum = 0;
    o.maximum = vertical ? maxTop(h, s) : maxLeft(h, s);
    // The two bars count in different units: the vertical one steps by 1 and pages by perPage, the
    // horizontal one steps by kLineScroll and pages by the view's right edge.
    o.pageStep = vertical ? l.perPage : (int)l.view.right;
    o.singleStep = vertical ? 1 : kLineScroll;
    o.sliderPosition = o.sliderValue = vertical ? s.top : s.left;
    o.subControls = QStyle::SC_All;
    o.palette = QApplication::palette();
    // Styles read the direction from this flag as well as from orientation, so the two must agree.
    o.state = vertical ? QStyle::State_None : QStyle::State_Horizontal;
    if (IsWindowEnabled(h))
        o.state |= QStyle::State_Enabled;
    return o;
}
QRect barPart(HWND h, ListState& s, const Layout& l, bool vertical, QStyle::SubControl part) {
    QStyleOptionSlider o = barOption(h, s, l, vertical);
    return QApplication::style()->subControlRect(QStyle::CC_ScrollBar, &o, part, nullptr);
}
// Right and bottom edges are outside, so rectangles that touch never both claim a point.
bool inRect(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Returns true when the press belongs to the bars and the caller should not treat it as one on the
// rows. A press above the view's top that misses both bars gives false.
bool scrollBarPress(HWND h, ListState& s, int x, int y) {
    Layout l = layout(h, s);
    bool vertical;
    if (l.vbar && inRect(l.vrect, x, y))
        vertical = true;
    else if (l.hbar && inRect(l.hrect, x, y))
        vertical = false;
    else
        return !inRect(l.view, x, y) && y >= l.view.top; // the corner between the bars
    RECT r = vertical ? l.vrect : l.hrect;
    QStyleOptionSlider o = barOption(h, s, l, vertical);
    QPoint at(x - r.left, y - r.top);
    QStyle::SubControl part =
        QApplication::style()->hitTestComplexControl(QStyle::CC_ScrollBar, &o, at, nullptr);
    int pos = vertical ? s.top : s.left;
    int line = vertical ? 1 : kLineScroll, page = o.pageStep;
    auto set = [&](int v) { vertical ? setTop(h, s, v) : setLeft(h, s, v); };
    switch (part) {
    case QStyle::SC_ScrollBarSlider: {
        // 1 marks a vertical drag and 2 a horizontal one; thumbMove reads it to choose the bar.
        s.thumbDrag = vertical ? 1 : 2;
        QRect thumb = barPart(h, s, l, vertical, QStyle::SC_ScrollBarSlider);
        // How far into the thumb the pointer took hold: a press at 37 on a thumb starting at 30
        // stores 7, and thumbMove subtracts it so the thumb does not jump.
        s.thumbGrab = vertical ? at.y() - thumb.top() : at.x() - thumb.left();
        // Capture keeps the moves coming while the pointer is outside the bar or the window.
        SetCapture(h);
        break;
    }
    case QStyle::SC_ScrollBarSubLine:
        set(pos - line);
        break;
    case QStyle::SC_ScrollBarAddLine:
        set(pos + line);
        break;
    case QStyle::SC_ScrollBarSubPage:
        set(pos - page);
        break;
    case QStyle::SC_ScrollBarAddPage:
        set(pos + page);
        break;
    // Any other part scrolls nothing, yet the press still counts as taken.
    default:
        break;
    }
    return true;
}
void thumbMove(HWND h, ListState& s, int x, int y) {
    bool vertical = s.thumbDrag == 1;
    Layout l = layout(h, s);
    RECT r = vertical ? l.vrect : l.hrect;
    QRect groove = barPart(h, s, l, vertical, QStyle::SC_ScrollBarGroove);
    QRect thumb = barPart(h, s, l, vertical, QStyle::SC_ScrollBarSlider);
    // The thumb's free travel. A groove of 200 with a thumb of 40 leaves 160, so with a maximum of
    // 50 a thumb moved to 80 gives the value 25. Below, a travel of 0 is raised to 1.
    int span = vertical ? groove.height() - thumb.height() : groove.width() - thumb.width();
    int at = vertical ? y - r.top - s.thumbGrab - groove.top()
                      : x - r.left - s.thumbGrab - groove.left();
    int max = vertical ? maxTop(h, s) : maxLeft(h, s);
    int v = QStyle::sliderValueFromPosition(0, max, at, std::max(1, span));
    vertical ? setTop(h, s, v) : setLeft(h, s, v);
}
void paintBars(HWND h, ListState& s, HDC dc) {
    Layout l = layout(h, s);
    auto dcObj = handles().get<DC>(dc, Kind::DC);
    if (!dcObj)
        return;
    for (bool vertical : {true, false}) {
        if (!(vertical ? l.vbar : l.hbar))
            continue;
        RECT r = vertical ? l.vrect : l.hrect;
        QStyleOptionSlider o = barOption(h, s, l, vertical);
        withTarget(*dcObj, [&](QImage& img, QPoint origin, QRect clip) {
            QPainter p(&img);
            p.setClipRect(clip);
            // Moves the option's (0, 0) to the bar's place in the window.
            p.translate(origin + QPoint(r.left, r.top));
            QApplication::style()->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, nullptr);
        });
    }
    // With both bars shown, neither covers the square where they meet, so it is filled here.
    if (l.vbar && l.hbar) {
        RECT rc = client(h);
        RECT corner{l.view.right, l.view.bottom, rc.right, rc.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

} // namespace vp::listview
