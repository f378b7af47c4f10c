// The loop's event source over Qt: the application object, the wait in
// QCoreApplication::processEvents(WaitForMoreEvents), the coalesced wake-up through a posted
// event to the pump, the timers, and showing a window's surface. The queue and routing are the
// core's (src/loop.cpp).
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimerEvent>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace vp {

namespace {
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 77);

// Wakes the loop: one posted event, not the dispatcher's wakeUp, which starves our messages
// inside Qt's own modal loops.
class Pump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        loopWoken();
        return true;
    }
};

class TimerHost : public QObject {
public:
    void timerEvent(QTimerEvent* e) override { timerFired(e->timerId()); }
};

// Never destroyed, as the core's state is not: plug-in threads may post while the process
// ends, and Qt's widgets are gone before the statics' destructors would run.
QApplication* g_app = nullptr;
Pump* g_pump = nullptr;
TimerHost* g_timers = nullptr;

// QApplication keeps a reference to argc and argv for its lifetime.
int s_argc = 1;
char s_arg0[] = "vimbra";
char* s_argvDefault[] = {s_arg0, nullptr};
char** s_argv = s_argvDefault;

std::atomic<int> s_deviceScale{1};

} // namespace

int deviceScale() {
    return s_deviceScale.load(std::memory_order_relaxed);
}

QObject* pumpObject() {
    return g_pump;
}

void toolkit::start(int argc, char** argv) {
    if (argc > 0 && argv) {
        s_argc = argc;
        s_argv = argv;
    }
    // High DPI by an integer factor: Qt scales the windows by the screen's DPI / 96 rounded
    // down, times QT_SCALE_FACTOR, which is taken in whole steps too, so that every logical
    // pixel the program computes is a whole block of device pixels (docs/platform.md).
    if (const char* f = getenv("QT_SCALE_FACTOR"); f && *f) {
        char* end = nullptr;
        double v = strtod(f, &end);
        int whole = end != f && v >= 1.0 && v < 9.0 ? (int)v : 1;
        setenv("QT_SCALE_FACTOR", std::to_string(whole).c_str(), 1);
    }
    // What rounding leaves over (a 240-DPI screen at 2x) is not made up by a larger logical
    // DPI: Qt's own widgets (the menu bar, the style's metrics) keep the proportions of the
    // program's layout.
    setenv("QT_DPI_ADJUSTMENT_POLICY", "DontAdjustDpi", 0);
    if (!QCoreApplication::instance())
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    // With no display at all (a test listing its cases, a build machine) Qt would abort; run
    // offscreen instead and say so.
    if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fprintf(stderr, "vimbra: no display (DISPLAY, WAYLAND_DISPLAY): running offscreen\n");
    }
    // The offscreen platform says what it cannot do (no raise, no size hints); nothing to act on.
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
            if (text.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (previous)
                previous(type, ctx, text);
        });
    if (!QCoreApplication::instance())
        g_app = new QApplication(s_argc, s_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The program speaks Russian whatever the machine's locale, and so do the texts Qt supplies
    // itself (the file dialogs, the message boxes' buttons, the print dialog). Without the
    // translations installed they stay Qt's English.
    auto* russian = new QTranslator(qApp);
    if (russian->load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        russian->load(QStringLiteral("qtbase_ru"), QStringLiteral("/usr/share/qt6/translations")))
        QCoreApplication::installTranslator(russian);
    else
        delete russian;
    // Shells match the windows to the desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vimbra.Vimbra"));
    // At most 8, which keeps GDI's coordinate range (2^26) times the scale inside an int.
    s_deviceScale.store(std::clamp((int)(qApp->devicePixelRatio() + 1e-6), 1, 8),
                        std::memory_order_relaxed);
    installPointerTap();
    g_pump = new Pump;
    g_timers = new TimerHost;
}

void toolkit::wakeLoop() {
    QCoreApplication::postEvent(g_pump, new QEvent(kWakeEvent));
}

void toolkit::processEvents(bool wait) {
    QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                         : QEventLoop::AllEvents);
}

void toolkit::flushDeferredDeletes() {
    // Qt's deferred deletes wait for the loop level they were posted at, which our loops
    // never leave.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int toolkit::startTimer(int ms) {
    return g_timers->startTimer(ms, Qt::PreciseTimer);
}

void toolkit::stopTimer(int id) {
    g_timers->killTimer(id);
}

bool toolkit::shiftHeld() {
    return QApplication::keyboardModifiers() & Qt::ShiftModifier;
}

void toolkit::showSurface(WindowRecord& record) {
    Window& w = static_cast<Window&>(record);
    bool overlay;
    {
        std::lock_guard lock(w.lock);
        overlay = w.overlayUsed;
    }
    if (w.widget)
        w.widget->update();
    if (w.frame && w.frame->overlay()) {
        w.frame->overlay()->setVisible(overlay);
        if (overlay) {
            w.frame->overlay()->raise();
            w.frame->overlay()->update();
        }
    }
}

} // namespace vp
