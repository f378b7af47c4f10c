// The message queue and the loop: GetMessage takes from our queue and otherwise waits in the
// toolkit's event source (toolkit.h), which input and other threads' wake-ups end. Sent
// messages from other threads, timers, WM_PAINT.
#include "internal.h"
#include "keys.h"
#include "routing.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vp {

namespace {

// A call another thread runs on the UI thread (SendMessageA, SetTimer, ...), waited for.
struct Task {
    std::function<void()> fn;
    std::mutex m;
    std::condition_variable_any* cv = nullptr;
    bool done = false;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    int toolkitId = 0;
    bool ready = false;
};

struct State {
    std::thread::id uiThread;
    // Read by any thread (plug-ins post from theirs); set last, once the UI thread and the
    // toolkit's event source are in place, so a thread that sees it set sees them too.
    std::atomic<bool> initialized{false};
    std::vector<Timer> timers; // UI thread
    std::mutex m;              // guards queue, tasks, flushes, quit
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

bool needsPaint(const WindowRecord& w) {
    bool invalid = w.invalid.right > w.invalid.left && w.invalid.bottom > w.invalid.top;
    return invalid || w.ncPaintPending;
}

bool findPaint(HWND filter, UINT lo, UINT hi, MSG* out) {
    if ((lo || hi) && !(WM_PAINT >= lo && WM_PAINT <= hi))
        return false;
    for (HWND h : allWindows()) {
        auto w = windowRecord(h);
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
    for (Timer& t : st().timers) {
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
    // The toolkit's deferred deletes, where nothing of ours is on the stack.
    toolkit::flushDeferredDeletes();
}

bool getMessageImpl(MSG* msg, HWND filter, UINT lo, UINT hi, UINT flags, bool wait) {
    ensureInitialized();
    if (!isUiThread())
        return false;
    if (!wait)
        toolkit::processEvents(false);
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
        toolkit::processEvents(true);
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
        toolkit::wakeLoop();
}

void loopWoken() {
    st().wakePending = false;
    processTasks();
    processFlushes();
}

void timerFired(int toolkitId) {
    for (Timer& t : st().timers)
        if (t.toolkitId == toolkitId) {
            t.ready = true; // at most one WM_TIMER pending per timer, as on Windows
            return;
        }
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
    auto& t = st().timers;
    for (Timer& x : t)
        if (x.hwnd == h)
            toolkit::stopTimer(x.toolkitId);
    t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }),
            t.end());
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
    if (auto w = windowRecord(h))
        toolkit::showSurface(*w);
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
    s.uiThread = std::this_thread::get_id();
    toolkit::start(argc, argv);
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
    bool shift = toolkit::shiftHeld();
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
    auto w = windowRecord(m->hwnd);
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
    auto w = windowRecord(h);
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
    auto& timers = st().timers;
    if (!h)
        id = st().nextTimerId++; // a timer without a window gets a fresh id
    // Windows clamps the interval to at least 10 ms.
    int interval = (int)std::max<UINT>(ms, 10);
    for (Timer& t : timers)
        if (t.hwnd == h && t.id == id) {
            toolkit::stopTimer(t.toolkitId);
            t.toolkitId = toolkit::startTimer(interval);
            t.proc = proc;
            t.ready = false;
            return h ? (id ? id : 1) : id;
        }
    Timer t;
    t.hwnd = h;
    t.id = id;
    t.proc = proc;
    t.toolkitId = toolkit::startTimer(interval);
    timers.push_back(t);
    return h ? (id ? id : 1) : id;
}

VP_API BOOL KillTimer(HWND h, UINT_PTR id) {
    ensureInitialized();
    if (!isUiThread())
        return callOnUiThread([&] { return KillTimer(h, id); });
    auto& timers = st().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == h && it->id == id) {
            toolkit::stopTimer(it->toolkitId);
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
    toolkit::flushDeferredDeletes();
}
} // namespace vp
