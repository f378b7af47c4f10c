// The test library's registration with the layer, the responders, the pump, and the few platform
// calls only tests make (vp_test.h).
#include "layer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace vptesting {

// One static instance, because the layer is given its address and the setters below write into it
// afterwards.
vp::TestHooks& hooks() {
    static vp::TestHooks h;
    return h;
}
// The static's initialiser registers the hooks once; later calls reuse the access it returned.
const vp::TestAccess& layer() {
    static const vp::TestAccess* access = VpRegisterTestHooks(&hooks());
    return *access;
}

} // namespace vptesting

using namespace vptesting;

namespace {
// Returns the previous responder but not its context, so a caller that puts the old one back must
// pass its context again.
template <class R> R swapIn(R& slot, void*& context, R responder, void* ctx) {
    layer(); // registered before the first dialog asks
    R old = slot;
    slot = responder;
    context = ctx;
    return old;
}
// COLORREF keeps red in the low byte, QRgb in the third: 0x0000ff becomes 0xffff0000, with alpha
// opaque.
QRgb toRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

VP_API VP_MSGBOXRESPONDER VpSetMessageBoxResponder(VP_MSGBOXRESPONDER r, void* ctx) {
    return swapIn(hooks().messageBox, hooks().messageBoxContext, r, ctx);
}
VP_API VP_FILEDIALOGRESPONDER VpSetFileDialogResponder(VP_FILEDIALOGRESPONDER r, void* ctx) {
    return swapIn(hooks().fileDialog, hooks().fileDialogContext, r, ctx);
}
VP_API VP_PRINTDIALOGRESPONDER VpSetPrintDialogResponder(VP_PRINTDIALOGRESPONDER r, void* ctx) {
    return swapIn(hooks().printDialog, hooks().printDialogContext, r, ctx);
}
VP_API VP_FOLDERBROWSERRESPONDER VpSetFolderBrowserResponder(VP_FOLDERBROWSERRESPONDER r,
                                                             void* ctx) {
    return swapIn(hooks().folderBrowser, hooks().folderBrowserContext, r, ctx);
}

VP_API void VpSetProgramFolder(LPCSTR folder) {
    layer().setProgramFolder(folder);
}

// Handles messages until the condition holds or the time is up. With a null condition it runs
// until the queue is empty and returns TRUE, or FALSE if messages are still coming at the timeout.
VP_API BOOL VpPumpUntil(VP_CONDITION cond, void* ctx, DWORD timeoutMs) {
    if (!layer().ensureInitialized() || !layer().isUiThread())
        return FALSE;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Asked before each message, so a condition that already holds leaves the queue untouched.
        if (cond && cond(ctx))
            return TRUE;
        MSG m;
        bool got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        if (got) {
            if (m.message == WM_QUIT) {
                // The quit message has been removed from the queue by now; posting it again lets
                // the enclosing message loop end too.
                PostQuitMessage((int)m.wParam);
                return cond ? cond(ctx) : TRUE;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        } else {
            if (!cond)
                return TRUE;
            layer().idleOutermost();
            // Checked before the wait so that an expired timeout does not sleep once more. The
            // condition cannot be null here.
            if ((DWORD)clock.elapsed() >= timeoutMs)
                return cond(ctx);
            // Sleep briefly in Qt's wait so timers and other threads get their turn.
            QTimer::singleShot(5, layer().pump(), [] {});
            // This blocks until something happens; the 5 ms timer bounds the wait, so a condition
            // that changes without an event is still noticed.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        // Also reached after a dispatched message, so a steady stream of messages cannot outlast
        // the timeout.
        if ((DWORD)clock.elapsed() >= timeoutMs)
            return cond ? cond(ctx) : FALSE;
    }
}

VP_API void VpPumpPending(void) {
    VpPumpUntil(nullptr, nullptr, 2000);
}

// ---- platform calls only tests make ----
VP_API BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
    return layer().appendMenu(h, flags, id, text);
}
VP_API int GetMenuItemCount(HMENU h) {
    // An unknown handle gives -1, which keeps it apart from an empty menu's 0.
    auto m = menuOf(h);
    return m ? (int)m->items.size() : -1;
}
VP_API UINT GetMenuItemID(HMENU h, int pos) {
    auto m = menuOf(h);
    if (!m || pos < 0 || (size_t)pos >= m->items.size())
        return (UINT)-1;
    const auto& it = m->items[(size_t)pos];
    // Popup items have no command id and answer as a bad position does; a separator answers 0.
    if (it.flags & MF_POPUP)
        return (UINT)-1;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}
VP_API UINT GetMenuState(HMENU h, UINT id, UINT flags) {
    Menu::Item* it = layer().menuItem(h, id, flags);
    if (!it)
        return (UINT)-1;
    UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    // A popup's item count goes above the low byte: three items add 0x300 to the flags.
    if (it->flags & MF_POPUP)
        s |= (UINT)(GetMenuItemCount(it->sub) << 8);
    return s;
}

VP_API COLORREF GetPixel(HDC hdc, int x, int y) {
    COLORREF r = (COLORREF)-1; // CLR_INVALID outside the clip
    layer().withTarget(hdc, [&](QImage& img, QPoint o, QRect clip) {
        QPoint p(x + o.x(), y + o.y());
        if (clip.contains(p)) {
            // The clip test uses logical pixels, the image device pixels: at ratio 2, (3,4) reads
            // (6,8), the top left of its block.
            QRgb c = img.pixel(p * (int)img.devicePixelRatio());
            r = RGB(qRed(c), qGreen(c), qBlue(c));
        }
    });
    return r;
}
VP_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    COLORREF r = (COLORREF)-1;
    layer().withTarget(hdc, [&](QImage& img, QPoint o, QRect clip) {
        QPoint p(x + o.x(), y + o.y());
        if (!clip.contains(p))
            return;
        // A logical pixel is a block of device pixels on a scaled surface.
        const int s = (int)img.devicePixelRatio();
        // At ratio 2, (3,4) fills (6,8) to (7,9), so GetPixel reads back the colour written here.
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
                img.setPixel(p * s + QPoint(dx, dy), toRgb(c));
        // With the top byte cleared, a successful result cannot equal the -1 that stands for
        // failure.
        r = c & 0xffffff;
    });
    return r;
}

VP_API BOOL IsZoomed(HWND h) {
    auto w = wnd(h);
    return w && w->isTopLevel() && w->showState == vp::ShowState::Maximized ? TRUE : FALSE;
}
VP_API int GetClassNameA(HWND h, LPSTR buf, int n) {
    auto w = wnd(h);
    if (!w || !buf || n <= 0)
        return 0;
    std::string s = w->cls->name;
    // Cuts the name to leave room for the terminator; the result is the length copied, not the
    // full one.
    int len = std::min<int>((int)s.size(), n - 1);
    memcpy(buf, s.data(), (size_t)len);
    buf[len] = '\0';
    return len;
}

VP_API BOOL GetClipCursor(LPRECT rc) {
    if (!rc || !layer().isUiThread())
        return FALSE;
    if (const RECT* clip = layer().clipCursor()) {
        *rc = *clip;
        return TRUE;
    }
    // No confinement: the whole virtual screen.
    QRect all;
    // RECT's right and bottom edges are exclusive while QRect::right() is the last pixel inside,
    // so the result adds the width and height: a 1920 wide screen at 0 gives 1920.
    for (QScreen* s : QGuiApplication::screens())
        all |= s->geometry();
    *rc = RECT{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
    return TRUE;
}
VP_API HCURSOR GetCursor(void) {
    return layer().cursorSet();
}
