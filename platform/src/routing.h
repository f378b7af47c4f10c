// Message routing as the rest of the layer uses it: the queue, waking the loop, running a call
// on the UI thread. Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

#include <functional>

namespace vp {

// Input and posted messages into the UI thread's queue; any thread, wakes the loop.
void postToQueue(const MSG& msg);
// Wakes the UI thread's loop (coalesced). Any thread.
void wake();
// The window's surface changed: show it at the next turn of the loop. Any thread.
void requestFlush(HWND h);
// Forgets the window's queued messages and its timers (it is being destroyed). UI thread.
void purgeWindowFromQueue(HWND h);
// Runs fn on the UI thread and waits for it; on the UI thread at once. Any thread.
void runOnUiThread(const std::function<void()>& fn);
// The calls that other threads may make carry themselves out on the UI thread:
//     if (!isUiThread())
//         return callOnUiThread([&] { return SetTimer(h, id, ms, proc); });
// runs f there, waits for it and returns its result.
template <class F> auto callOnUiThread(F&& f) {
    decltype(f()) r{};
    runOnUiThread([&] { r = f(); });
    return r;
}
// How deep DispatchMessageA is nested. UI thread.
int& dispatchDepth();
// The outermost loop is about to wait: the idle hooks run, deferred deletes are flushed.
void onIdleOutermost();

// What the toolkit's event source calls, on the UI thread: the loop was woken (runs the other
// threads' calls and the surfaces' flushes); a timer it started fired.
void loopWoken();
void timerFired(int toolkitId);

} // namespace vp
