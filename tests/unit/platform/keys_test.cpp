// Keys by their place on the keyboard: WM_KEYDOWN carries the virtual key of the key's place on
// a US layout whatever layout types there, and WM_CHAR what the layout typed. Keys.* run twice:
// offscreen, with keys as a layout delivers them to Qt, and on xcb under a private Xvfb with a
// Russian layout and keys pressed through the X server (Keys.UnderXcb).
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace vptest;

namespace {
// A shown top-level window that logs its key messages and whether Ctrl was down at each.
struct KeyWindow {
    struct Key {
        UINT msg;
        WPARAM w;
        bool ctrl;
    };
    std::vector<Key> keys;
    HWND top = nullptr;
    KeyWindow() {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, 0,
                     [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
                         if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR)
                             keys.push_back({m, w, GetKeyState(VK_CONTROL) < 0});
                         return false;
                     });
        SetWindowTextA(top, "VpKeysTest");
        pump(50);
        keys.clear();
    }
    ~KeyWindow() { DestroyWindow(top); }
    std::vector<WPARAM> of(UINT msg) const {
        std::vector<WPARAM> r;
        for (const Key& k : keys)
            if (k.msg == msg)
                r.push_back(k.w);
        return r;
    }
};

std::u32string chars(const std::vector<WPARAM>& v) {
    std::u32string s;
    for (WPARAM w : v)
        s += (char32_t)w;
    return s;
}

int runPumping(const std::string& cmd) {
    int status = -1;
    vptest::runPumping(cmd, &status);
    return status;
}
} // namespace

// The key right of M types "б" on a Russian layout and still arrives as VK_OEM_COMMA; every
// typing key so, its character kept for WM_CHAR.
TEST(Keys, TypingKeysByPlaceWithTheirTypedCharacters) {
    struct Case {
        UINT keycode;
        const char* typed;
        UINT vk;
        char32_t ch;
    } cases[] = {
        {59, "б", VK_OEM_COMMA, U'б'}, {60, "ю", VK_OEM_PERIOD, U'ю'}, {21, "=", VK_OEM_PLUS, U'='},
        {20, "-", VK_OEM_MINUS, U'-'}, {19, "0", '0', U'0'},           {10, "1", '1', U'1'},
        {34, "х", VK_OEM_4, U'х'},     {35, "ъ", VK_OEM_6, U'ъ'},      {42, "п", 'G', U'п'},
        {26, "у", 'E', U'у'},          {38, "ф", 'A', U'ф'},           {58, "ь", 'M', U'ь'},
        {65, " ", VK_SPACE, U' '},     {61, ".", VK_OEM_2, U'.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KeyWindow w;
        ASSERT_TRUE(VpKeyPressKeycode(w.top, c.keycode, c.typed, 0));
        pump(20);
        EXPECT_EQ(w.of(WM_KEYDOWN), std::vector<WPARAM>{c.vk});
        EXPECT_EQ(w.of(WM_KEYUP), std::vector<WPARAM>{c.vk});
        EXPECT_EQ(chars(w.of(WM_CHAR)), std::u32string(1, c.ch));
    }
}

// Keys with no key code (a test's, a remote desktop's) go by their symbol: the US layout's
// punctuation, and the keypad's keys by what Num Lock makes them.
TEST(Keys, SymbolsWithoutKeyCodes) {
    const UINT vks[] = {VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_PLUS, VK_OEM_MINUS, VK_OEM_4,
                        VK_OEM_6,     '0',           VK_SPACE,    VK_ADD,       VK_SUBTRACT,
                        VK_NUMPAD0,   VK_NUMPAD9,    VK_DECIMAL,  VK_MULTIPLY};
    for (UINT vk : vks) {
        SCOPED_TRACE(vk);
        KeyWindow w;
        ASSERT_TRUE(VpKeyPress(w.top, vk));
        pump(20);
        EXPECT_EQ(w.of(WM_KEYDOWN), std::vector<WPARAM>{vk});
    }
}

// Through the X server: the Russian layout set, keys pressed by their Cyrillic symbols as a user
// types them (xdotool finds each symbol's key in the active layout).
TEST(Keys, RussianLayoutThroughTheWindowSystem) {
    if (!onXcb())
        GTEST_SKIP() << "runs on xcb (Keys.UnderXcb)";
    ASSERT_EQ(std::system("setxkbmap ru"), 0);
    KeyWindow w;
    std::string focus =
        "xdotool search --sync --onlyvisible --name '^VpKeysTest$' windowfocus --sync";
    ASSERT_EQ(runPumping(focus), 0);
    w.keys.clear();
    ASSERT_EQ(runPumping("xdotool key --delay 30 Cyrillic_be Cyrillic_yu minus equal 0 "
                         "Cyrillic_ha Cyrillic_hardsign space parenright"),
              0);
    EXPECT_EQ(w.of(WM_KEYDOWN),
              (std::vector<WPARAM>{VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_MINUS, VK_OEM_PLUS, '0',
                                   VK_OEM_4, VK_OEM_6, VK_SPACE, VK_SHIFT, '0'}));
    EXPECT_EQ(chars(w.of(WM_CHAR)), U"бю-=0хъ )");

    // Ctrl+G and Ctrl+E where the layout types "п" and "у".
    w.keys.clear();
    ASSERT_EQ(runPumping("xdotool key --delay 30 ctrl+Cyrillic_pe ctrl+Cyrillic_u"), 0);
    std::vector<WPARAM> withCtrl;
    for (const auto& k : w.keys)
        if (k.msg == WM_KEYDOWN && k.ctrl && k.w != VK_CONTROL)
            withCtrl.push_back(k.w);
    EXPECT_EQ(withCtrl, (std::vector<WPARAM>{'G', 'E'}));

    // The keypad: its operators, and its digits and decimal key with Num Lock on.
    w.keys.clear();
    ASSERT_EQ(runPumping("xdotool key --delay 30 KP_Add KP_Subtract Num_Lock KP_0 KP_7 "
                         "KP_Decimal Num_Lock"),
              0);
    std::vector<WPARAM> keypad;
    for (WPARAM vk : w.of(WM_KEYDOWN))
        if (vk != VK_SHIFT)
            keypad.push_back(vk);
    EXPECT_EQ(keypad,
              (std::vector<WPARAM>{VK_ADD, VK_SUBTRACT, VK_NUMPAD0, VK_NUMPAD7, VK_DECIMAL}));
    std::system("setxkbmap us");
}
