// What the portable core asks of the toolkit it runs on: the backend interface. The core
// (platform/src) keeps the behaviour (models, routing, the rules of the API); a backend
// (platform/qt, over Qt Widgets) implements these with its toolkit and nothing else.
// Internal to libvimbra-platform.
#pragma once

#include "window.h"
#include "winapi.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vp::toolkit {

// ---- characters ----
// One Unicode code point in lower (upper) case by the simple case mapping (one code point to
// one). Any thread.
char32_t mapCase(char32_t cp, bool upper);

// ---- the event source, UI thread unless said ----
// Starts the toolkit on the calling thread, which becomes the UI thread: its application
// object, translations and screen scale. Once, before anything else here.
void start(int argc, char** argv);
// Delivers the toolkit's pending events, input becoming queued messages; with `wait` it first
// blocks, without spinning, until there is one or wakeLoop is called.
void processEvents(bool wait);
// Any thread: ends a wait in processEvents; the toolkit then calls loopWoken() (routing.h) on
// the UI thread. The core coalesces the calls.
void wakeLoop();
// A repeating timer that calls timerFired(id) (routing.h) on the UI thread; its id. stopTimer
// ends it, and no call comes after.
int startTimer(int ms);
void stopTimer(int id);
// Deletes what the toolkit put off deleting (called where no loop of ours is on the stack).
void flushDeferredDeletes();
// The window's surface shown anew, with its overlay when it is used. UI thread.
void showSurface(WindowRecord& w);
// Whether Shift is held, as the toolkit's keyboard state says now.
bool shiftHeld();

// ---- windows ----
// Each window's record is made by the toolkit, which keeps its own part (its native window
// and the surfaces drawn into) beside the portable one. Any thread.
std::shared_ptr<WindowRecord> newWindow();
// The native window, once the record has its handle, parent and text: a top-level window's
// frame (title, menu bar, close box) or a child's window inside its parent's. Hidden until
// shown. The rest, UI thread as well.
void createNative(WindowRecord& w);
// The native window goes (after WM_NCDESTROY): it sends nothing more.
void dropNative(WindowRecord& w);
void showNative(WindowRecord& w, bool show);
// A top-level window shown in its record's show state (maximised, minimised, normal).
void applyShowState(WindowRecord& w, ShowState before);
// A minimised top-level window was maximised before: restoring gives it back maximised.
bool wasMaximizedBeforeMinimize(const WindowRecord& w);
// A top-level window takes input or not (EnableWindow; a modal dialog's owner).
void enableInput(WindowRecord& w, bool enabled);
void acceptDrops(WindowRecord& w, bool accept);
void focusNative(WindowRecord& w);
// A top-level window's frame shows the record's text as its title; this icon (an HICON;
// nothing for another handle).
void showTitle(WindowRecord& w);
void showIcon(WindowRecord& w, HICON icon);
// The native window holds the pointer while captured, so that a drag outside it still
// reports to it; watchCapture asks to hear when the system takes the pointer away.
void grabPointer(WindowRecord& w, bool grab);
void watchCapture(bool held);

// ---- geometry, UI thread ----
// A top-level window's frame placed at this window rectangle (screen); the window system
// may follow later, which notifyTopLevelGeometry then reports.
void setFrameRect(WindowRecord& w, const RECT& r);
// The top-level window's rectangle (screen) and its client area in it, as the frame stands
// now; false for a child.
bool frameGeometry(const WindowRecord& w, RECT& window, RECT& client);
// What the window system's frame adds around a top-level window's rectangle; the height of
// the menu bar, which is the toolkit's.
RECT frameMargins();
int menuBarHeight();
// A child's native window placed at its record's window rectangle.
void placeNative(WindowRecord& w);
// The record's client rectangle changed: the cached copy other threads read (`clientCache`)
// and the backing surface follow, under the record's lock.
void resizeSurface(WindowRecord& w);
// A child's native window restacked as its record was among its siblings.
enum class Stack { Top, Bottom, Below };
void restack(WindowRecord& w, Stack where, const WindowRecord* below);

// ---- input ----
// A key's state as the input last delivered gives it: negative while held. Only the modifiers
// (Shift, Ctrl, Alt and their left and right keys) are known; other keys read 0. UI thread.
SHORT keyState(int vk);

// ---- screens ----
// The primary screen's work area (without the desktop's panels), in logical pixels, where
// dialogs are centred. UI thread.
RECT workArea();

// ---- the clipboard ----
// The desktop's clipboard: text put on it (other programs read it from then on), emptied; its
// text, false when it holds none. UI thread.
void setClipboardText(const std::u16string& text);
void clearClipboard();
bool clipboardText(std::u16string& text);

// ---- drawing ----
// The context BeginPaint hands out: the window's client area, drawing clipped to `clip`
// (client coordinates). Null for a destroyed window. UI thread.
HDC paintDC(HWND h, const RECT& clip);
// The size of an image list's pictures; false for no image list.
bool imageListSize(HIMAGELIST images, SIZE& size);
// How a toolbar button looks: its rectangle (client coordinates), its picture's index in the
// bar's image list, and its state.
struct ButtonLook {
    RECT rect{};
    int image = -1;
    bool enabled = true;
    bool checked = false;
    bool down = false; // checked, or pressed with the pointer still over it
};
// Draws the buttons of a toolbar onto a device context, in the toolkit's style of a flat bar:
// a sunken frame for a button down, the picture embossed for one disabled. UI thread.
void drawButtons(HDC dc, HIMAGELIST images, const std::vector<ButtonLook>& buttons);

// A slider as the trackbar shows it: its client rectangle, range and position, where its
// ticks are and its state. The toolkit decides the groove's and the thumb's places.
enum class SliderTicks { Below, Above, Both };
enum class SliderPart { Groove, Thumb };
struct SliderLook {
    RECT client{};
    int min = 0, max = 0, pos = 0, page = 1, line = 1;
    int tickInterval = 1;
    SliderTicks ticks = SliderTicks::Below; // the side the thumb points to
    bool ticksDrawn = true;
    // A selected span of positions shown in the groove (selStart <= selEnd, within the range).
    bool selection = false;
    int selStart = 0, selEnd = 0;
    bool vertical = false;
    bool enabled = true;
    bool focused = false;
};
// Draws the slider onto a device context; the rectangle of one of its parts (client
// coordinates); the position at a client point, as a drag of the thumb's middle to it gives.
// UI thread.
void drawSlider(HDC dc, const SliderLook& look);
RECT sliderPart(const SliderLook& look, SliderPart part);
int sliderValueAt(const SliderLook& look, int x, int y);

// A dialog control of the "Button" class as it looks: its kind, client rectangle, text (UTF-8,
// '&' marks the mnemonic) and state. Drawn in the toolkit's style with the font selected into
// the context, over the background the core filled. UI thread.
enum class DialogButtonKind { Push, Check, Group };
struct DialogButtonLook {
    DialogButtonKind kind = DialogButtonKind::Push;
    RECT rect{};
    std::string text;
    bool enabled = true;
    bool focused = false;
    bool pushed = false;    // held down
    bool isDefault = false; // push buttons: the one Enter presses
    bool checked = false;   // check boxes
};
void drawDialogButton(HDC dc, const DialogButtonLook& look);

// ---- edit fields ----
// An edit field's editing is the toolkit's own field, laid over the window's client area: the
// caret, the selection, input methods and its clipboard keys are the toolkit's; Tab, Enter
// and Escape it hands back as the window's keys (to the queue, so the dialog sees them); a
// change the user makes it reports through editChangedByUser, a click into it through
// editFocusedByUser (dialogs.h). Texts are UTF-8 with "\n" line ends; positions are byte
// offsets into that text; the limit counts characters. UI thread.
void editCreate(HWND h, DWORD style, const std::string& text); // ES_MULTILINE: a page of text
void editDestroy(HWND h);
void editPlace(HWND h, const RECT& client); // the client area, in window coordinates
void editSetFont(HWND h, HFONT font);
void editSetText(HWND h, const std::string& text); // reports no change
std::string editText(HWND h);
std::pair<int, int> editSelection(HWND h);
void editSelect(HWND h, int start, int end); // end -1: to the end; start -1: none
void editReplaceSelection(HWND h, const std::string& text);
void editSetLimit(HWND h, int chars);
int editLimit(HWND h);
void editSetReadOnly(HWND h, bool readOnly);
void editSetEnabled(HWND h, bool enabled);
void editFocus(HWND h, bool focused);

// ---- menus ----
// The window's menu bar (its HMENU) was set or got items: the toolkit shows it anew.
void menuBarChanged(HWND h);
// An item of the window's menu bar was enabled, disabled, checked or unchecked.
void menuStatesChanged(HWND h);
// Shows the popup menu at a screen point, owned by hwnd, and runs the loop until it closes;
// the chosen item's command, 0 for none. UI thread.
UINT popupMenu(HMENU h, int x, int y, HWND hwnd);

// ---- tooltips ----
// Shows the toolkit's tooltip with this text at a screen point; hides it. UI thread.
void showToolTip(POINT screen, LPCSTR text);
void hideToolTip();
// A tracking tooltip (TTF_TRACK) of the tooltip control `tip`, apart from the one above: its
// text with its top-left corner at a screen point (logical pixels), shown or moved there at
// once; kept on the work area unless `exact`. Hidden. UI thread.
void showTrackingTip(HWND tip, POINT screen, LPCSTR text, bool exact);
void hideTrackingTip(HWND tip);

} // namespace vp::toolkit
