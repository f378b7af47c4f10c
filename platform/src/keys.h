// Keys by their place on the keyboard: the virtual key a window system's key code stands for on
// a US layout, and the character a key-down typed, kept for TranslateMessage. The backend's key
// input fills these; TranslateMessage reads them. UI thread. Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

namespace vp {

// The virtual key of the letter, digit, punctuation or space key with this key code (X11's and
// Wayland's, the Linux input code plus 8), as a US layout names it; 0 for any other key (the
// keypad, whose keys mean what Num Lock makes them, and the keys no layout moves).
UINT vkFromKeycode(unsigned keycode);

// The character (a Unicode code point; 0 for none) the key-down of `vk` stamped `time` typed,
// as the key's input gave it. typedCharacter is false for a key-down the input did not give
// (a posted one, say): its character is not known.
void rememberTyped(UINT vk, DWORD time, char32_t ch);
bool typedCharacter(UINT vk, DWORD time, char32_t& ch);

} // namespace vp
