// The toolkit's tracking tooltips (toolkit.h): a small window of its own per tooltip control,
// in the tooltip colours, placed with its top-left corner at the point and moved there at once.
// Qt's QToolTip (the hover tooltips) places its text near a point, not at it, and is one for
// the whole program, so the readout that follows the pointer is this.
#include "backend.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <map>

namespace vp {

namespace {
class TrackTip : public QWidget {
public:
    TrackTip()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(QToolTip::font());
    }
    void setText(const QString& text) {
        if (text == m_text)
            return;
        m_text = text;
        const QSize inner =
            fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft, m_text).size();
        resize(inner + QSize(2 * kPadX, 2 * kPadY));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), toQColor(sysColor(COLOR_INFOBK)));
        p.setPen(toQColor(sysColor(COLOR_WINDOWFRAME)));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(toQColor(sysColor(COLOR_INFOTEXT)));
        p.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignLeft, m_text);
    }

private:
    static constexpr int kPadX = 4, kPadY = 2;
    QString m_text;
};

// Owned here until hidden; the map holds no widget beyond the application's life.
std::map<HWND, QPointer<TrackTip>> g_tips;
} // namespace

void toolkit::showTrackingTip(HWND tip, POINT screen, LPCSTR text, bool exact) {
    auto& w = g_tips[tip];
    if (!w)
        w = new TrackTip;
    w->setText(QString::fromUtf8(text ? text : ""));
    QPoint at(screen.x, screen.y);
    if (!exact) {
        // Kept whole on the screen the point is on.
        const QScreen* s = QGuiApplication::screenAt(at);
        if (!s)
            s = QGuiApplication::primaryScreen();
        if (s) {
            const QRect a = s->availableGeometry();
            at.setX(std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - w->width())));
            at.setY(std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - w->height())));
        }
    }
    w->move(at);
    if (!w->isVisible())
        w->show();
    w->raise();
}

void toolkit::hideTrackingTip(HWND tip) {
    auto it = g_tips.find(tip);
    if (it == g_tips.end())
        return;
    delete it->second.data();
    g_tips.erase(it);
}

} // namespace vp
