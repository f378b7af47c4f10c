// The message queue and the loop over Qt: GetMessage takes from our queue and otherwise waits
// in QCoreApplication::processEvents(WaitForMoreEvents); other threads wake it with one
// coalesced posted event to the pump. Sent messages from other threads, timers, WM_PAINT.
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"
#include "keys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace vp {

namespace {
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 77);

class Pump : public QObject {
public:
    bool event(QEvent* e) override;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    int qtId = 0;
    bool ready = false;
};

class TimerHost : public QObject {
public:
    std::vector<Timer> timers;
    void timerEvent(QTimerEvent* e) override {
        for (Timer& t : timers)
            if (t.qtId == e->timerId()) {
                t.ready = true; // at most one WM_TIMER pending per timer, as on Windows
                return;
            }
    }
};

struct State {
    std::thread::id uiThread;
    // Read by any thread (plug-ins post from theirs); set last, once the UI thread, the pump and
    // the timers are in place, so a thread that sees it set sees them too.
    std::atomic<bool> initialized{false};
    std::unique_ptr<QApplication> app;
    Pump* pump = nullptr;
    TimerHost* timers = nullptr;
    std::mutex m; // guards queue, tasks, flushes, quit
    std::deque<MSG> queue;
    std::deque<std::shared_ptr<Task>> tasks;
    std::set<HWND> flushes;
    bool quit = false;
    int quitCode = 0;
    std::atomic<bool> wakePending{false};
    int dispatchDepth = 0;
    int inSend = 0;
    DWORD msgTime = 0;
    POINT msgPos{};
    UINT_PTR nextTimerId = 1;
    std::vector<void (*)()> idleHooks;
};
State& st() {
    static State* s = new State; // plug-in threads may post while the process ends
    return *s;
}

int s_argc = 1;
char s_arg0[] = "vimbra";
char* s_argvDefault[] = {s_arg0, nullptr};
char** s_argv = s_argvDefault;

void processTasks() {
    for (;;) {
        std::shared_ptr<Task> t;
        {
            std::lock_guard lock(st().m);
            if (st().tasks.empty())
                return;
            t = st().tasks.front();
            st().tasks.pop_front();
        }
        ++st().inSend;
        t->fn();
        --st().inSend;
        {
            std::lock_guard lock(t->m);
            t->done = true;
        }
        if (t->cv)
            t->cv->notify_all();
    }
}

void processFlushes() {
    std::set<HWND> f;
    {
        std::lock_guard lock(st().m);
        f.swap(st().flushes);
    }
    for (HWND h : f)
        requestFlush(h);
}

bool Pump::event(QEvent* e) {
    if (e->type() != kWakeEvent)
        return QObject::event(e);
    st().wakePending = false;
    processTasks();
    processFlushes();
    return true;
}

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter == (HWND)-1) {
        if (m.hwnd)
            return false;
    } else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) {
        return false;
    }
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

bool needsPaint(const Window& w) {
    bool invalid = w.invalid.right > w.invalid.left && w.invalid.bottom > w.invalid.top;
    return invalid || w.ncPaintPending;
}

bool findPaint(HWND filter, UINT lo, UINT hi, MSG* out) {
    if ((lo || hi) && !(WM_PAINT >= lo && WM_PAINT <= hi))
        return false;
    for (HWND h : allWindows()) {
        auto w = wnd(h);
        if (!w || !needsPaint(*w) || !IsWindowVisible(h))
            continue;
        MSG m{h, WM_PAINT, 0, 0, tickCount(), {}};
        if (!matches(m, filter, 0, 0))
            continue;
        *out = m;
        return true;
    }
    return false;
}

bool findTimer(HWND filter, UINT lo, UINT hi, bool remove, MSG* out) {
    if ((lo || hi) && !(WM_TIMER >= lo && WM_TIMER <= hi))
        return false;
    if (!st().timers)
        return false;
    for (Timer& t : st().timers->timers) {
        if (!t.ready)
            continue;
        MSG m{t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc, tickCount(), {}};
        if (!matches(m, filter, 0, 0))
            continue;
        if (remove)
            t.ready = false;
        *out = m;
        return true;
    }
    return false;
}

bool takeMessage(MSG* out, HWND filter, UINT lo, UINT hi, UINT flags) {
    bool remove = flags & PM_REMOVE;
    processTasks();
    {
        std::lock_guard lock(st().m);
        for (auto it = st().queue.begin(); it != st().queue.end(); ++it) {
            if (!matches(*it, filter, lo, hi))
                continue;
            *out = *it;
            if (remove)
                st().queue.erase(it);
            return true;
        }
        if (st().quit) {
            *out = MSG{nullptr, WM_QUIT, (WPARAM)st().quitCode, 0, tickCount(), {}};
            if (remove)
                st().quit = false;
            return true;
        }
    }
    if (findPaint(filter, lo, hi, out))
        return true;
    return findTimer(filter, lo, hi, remove, out);
}

void idleOutermost() {
    if (st().dispatchDepth > 0 || st().inSend > 0)
        return;
    for (auto fn : st().idleHooks)
        fn();
    // Qt's deferred deletes wait for the loop level they were posted at, which our loops
    // never leave: flush them where nothing of ours is on the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool getMessageImpl(MSG* msg, HWND filter, UINT lo, UINT hi, UINT flags, bool wait) {
    ensureInitialized();
    if (!isUiThread())
        return false;
    if (!wait)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        if (takeMessage(msg, filter, lo, hi, flags)) {
            st().msgTime = msg->time;
            st().msgPos = msg->pt;
            return true;
        }
        if (!wait)
            return false;
        idleOutermost();
        if (takeMessage(msg, filter, lo, hi, flags)) {
            st().msgTime = msg->time;
            st().msgPos = msg->pt;
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

bool isUiThread() {
    return st().initialized.load(std::memory_order_acquire) &&
           std::this_thread::get_id() == st().uiThread;
}

int& dispatchDepth() {
    return st().dispatchDepth;
}

void addIdleHook(void (*fn)()) {
    st().idleHooks.push_back(fn);
}

bool ensureInitialized() {
    if (!st().initialized.load(std::memory_order_acquire))
        VpInitialize(0, nullptr);
    return st().initialized.load(std::memory_order_acquire);
}

void wake() {
    State& s = st();
    if (!s.initialized.load(std::memory_order_acquire))
        return;
    if (!s.wakePending.exchange(true))
        QCoreApplication::postEvent(s.pump, new QEvent(kWakeEvent));
}

void postToQueue(const MSG& msg) {
    {
        std::lock_guard lock(st().m);
        MSG m = msg;
        if (!m.time)
            m.time = tickCount();
        st().queue.push_back(m);
    }
    wake();
}

void purgeWindowFromQueue(HWND h) {
    {
        std::lock_guard lock(st().m);
        auto& q = st().queue;
        q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG& m) { return m.hwnd == h; }),
                q.end());
    }
    if (st().timers) {
        auto& t = st().timers->timers;
        for (Timer& x : t)
            if (x.hwnd == h)
                st().timers->killTimer(x.qtId);
        t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }),
                t.end());
    }
}

void requestFlush(HWND h) {
    if (!isUiThread()) {
        {
            std::lock_guard lock(st().m);
            st().flushes.insert(h);
        }
        wake();
        return;
    }
    auto w = wnd(h);
    if (!w)
        return;
    bool overlay;
    {
        std::lock_guard lock(w->lock);
        overlay = w->overlayUsed;
    }
    if (w->widget)
        w->widget->update();
    if (w->frame && w->frame->overlay()) {
        w->frame->overlay()->setVisible(overlay);
        if (overlay) {
            w->frame->overlay()->raise();
            w->frame->overlay()->update();
        }
    }
}

void runOnUiThread(const std::function<void()>& fn) {
    if (!ensureInitialized())
        return; // no UI thread to run it: the caller's call fails
    if (isUiThread()) {
        fn();
        return;
    }
    auto t = std::make_shared<Task>();
    std::condition_variable_any cv;
    t->fn = fn;
    t->cv = &cv;
    {
        std::lock_guard lock(st().m);
        st().tasks.push_back(t);
    }
    wake();
    std::unique_lock lock(t->m);
    cv.wait(lock, [&] { return t->done; });
}

void onIdleOutermost() {
    idleOutermost();
}

} // namespace vp

using namespace vp;

static std::atomic<int> s_deviceScale{1};

int vp::deviceScale() {
    return s_deviceScale.load(std::memory_order_relaxed);
}

VP_API void VpInitialize(int argc, char** argv) {
    State& s = st();
    if (s.initialized.load(std::memory_order_acquire))
        return;
    // The layer starts on the process's main thread, the one that runs the program's start-up:
    // Qt's application object belongs there, and a plug-in thread that calls in first must not
    // become the UI thread. Its call is refused and fails.
    if (gettid() != getpid()) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            fprintf(stderr, "vimbra: the layer starts on the main thread only; a call from "
                            "another thread before that is refused\n");
        return;
    }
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
    s.uiThread = std::this_thread::get_id();
    // The offscreen platform says what it cannot do (no raise, no size hints); nothing to act on.
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
            if (text.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (previous)
                previous(type, ctx, text);
        });
    if (!QCoreApplication::instance())
        s.app = std::make_unique<QApplication>(s_argc, s_argv);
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
    s.pump = new Pump;
    s.timers = new TimerHost;
    s.initialized.store(true, std::memory_order_release);
    registerBuiltinClasses();
    // Stock objects (fonts among them) are made here, on the UI thread, not by whichever
    // thread asks first.
    GetStockObject(WHITE_BRUSH);
}

VP_API BOOL GetMessageA(LPMSG msg, HWND h, UINT lo, UINT hi) {
    if (!msg)
        return FALSE;
    if (!getMessageImpl(msg, h, lo, hi, PM_REMOVE, true))
        return FALSE;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

VP_API BOOL PeekMessageA(LPMSG msg, HWND h, UINT lo, UINT hi, UINT flags) {
    if (!msg)
        return FALSE;
    return getMessageImpl(msg, h, lo, hi, flags, false) ? TRUE : FALSE;
}

VP_API BOOL TranslateMessage(const MSG* m) {
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN))
        return FALSE;
    UINT vk = (UINT)m->wParam;
    char32_t typed = 0;
    int ch = 0;
    bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (typedCharacter(vk, m->time, typed))
        ch = (int)typed;
    else if (vk >= 'A' && vk <= 'Z')
        ch = shift ? (int)vk : (int)(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
        ch = (int)vk;
    else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
        ch = (int)vk;
    if (!ch)
        return FALSE;
    MSG c = *m;
    c.message = m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = (WPARAM)ch;
    {
        // The character comes right after its key, before later input.
        std::lock_guard lock(st().m);
        st().queue.push_front(c);
    }
    return TRUE;
}

VP_API LRESULT DispatchMessageA(const MSG* m) {
    if (!m || !isUiThread())
        return 0;
    // A drop's names live until its message has been handled (dragFinish before is safe).
    std::unique_ptr<const MSG, void (*)(const MSG*)> dropDone(
        m->message == WM_DROPFILES ? m : nullptr,
        [](const MSG* d) { dragFinish((HDROP)d->wParam); });
    if (m->message == WM_TIMER && m->lParam) {
        auto proc = (TIMERPROC)m->lParam;
        ++st().dispatchDepth;
        proc(m->hwnd, WM_TIMER, (UINT_PTR)m->wParam, tickCount());
        --st().dispatchDepth;
        return 0;
    }
    auto w = wnd(m->hwnd);
    if (!w)
        return 0;
    ++st().dispatchDepth;
    LRESULT r = CallWindowProcA(w->proc, m->hwnd, m->message, m->wParam, m->lParam);
    --st().dispatchDepth;
    if (m->message == WM_PAINT && IsWindow(m->hwnd)) {
        // A procedure that painted nothing must not get WM_PAINT forever.
        w->ncPaintPending = false;
        w->invalid = RECT{};
    }
    return r;
}

VP_API LRESULT SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!st().initialized)
        return 0;
    if (!isUiThread())
        return callOnUiThread([&] { return SendMessageA(h, msg, wp, lp); });
    auto w = wnd(h);
    if (!w || !w->proc)
        return 0;
    return w->proc(h, msg, wp, lp);
}

VP_API BOOL PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h && !IsWindow(h))
        return FALSE;
    if (!st().initialized)
        return FALSE;
    postToQueue(MSG{h, msg, wp, lp, tickCount(), {}});
    return TRUE;
}

VP_API void PostQuitMessage(int code) {
    {
        std::lock_guard lock(st().m);
        st().quit = true;
        st().quitCode = code;
    }
    wake();
}

VP_API UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
    ensureInitialized();
    if (!isUiThread())
        return callOnUiThread([&] { return SetTimer(h, id, ms, proc); });
    if (h && !IsWindow(h))
        return 0;
    auto& timers = st().timers->timers;
    if (!h)
        id = st().nextTimerId++; // a timer without a window gets a fresh id
    // Windows clamps the interval to at least 10 ms.
    int interval = (int)std::max<UINT>(ms, 10);
    for (Timer& t : timers)
        if (t.hwnd == h && t.id == id) {
            st().timers->killTimer(t.qtId);
            t.qtId = st().timers->startTimer(interval, Qt::PreciseTimer);
            t.proc = proc;
            t.ready = false;
            return h ? (id ? id : 1) : id;
        }
    Timer t;
    t.hwnd = h;
    t.id = id;
    t.proc = proc;
    t.qtId = st().timers->startTimer(interval, Qt::PreciseTimer);
    timers.push_back(t);
    return h ? (id ? id : 1) : id;
}

VP_API BOOL KillTimer(HWND h, UINT_PTR id) {
    ensureInitialized();
    if (!isUiThread())
        return callOnUiThread([&] { return KillTimer(h, id); });
    auto& timers = st().timers->timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == h && it->id == id) {
            st().timers->killTimer(it->qtId);
            timers.erase(it); // a pending WM_TIMER goes with it
            return TRUE;
        }
    return FALSE;
}

namespace vp {
void initialize(int argc, char** argv) {
    VpInitialize(argc, argv);
}
void shutdown() {
    if (!st().initialized)
        return;
    destroyWindowsOnExit();
    for (auto fn : st().idleHooks)
        fn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace vp

namespace vp {
void idleAsOutermost() {
    idleOutermost();
}
QObject* pumpObject() {
    return st().pump;
}
} // namespace vp
