// What the portable core asks of the toolkit it runs on: the backend interface. The core
// (platform/src) keeps the behaviour (models, routing, the rules of the API); a backend
// (platform/qt, over Qt Widgets) implements these with its toolkit and nothing else.
// Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

#include <vector>

namespace vp::toolkit {

// ---- characters ----
// One Unicode code point in lower (upper) case by the simple case mapping (one code point to
// one). Any thread.
char32_t mapCase(char32_t cp, bool upper);

// ---- input ----
// A key's state as the input last delivered gives it: negative while held. Only the modifiers
// (Shift, Ctrl, Alt and their left and right keys) are known; other keys read 0. UI thread.
SHORT keyState(int vk);

// ---- screens ----
// The primary screen's work area (without the desktop's panels), in logical pixels, where
// dialogs are centred. UI thread.
RECT workArea();

// ---- drawing ----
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

} // namespace vp::toolkit
