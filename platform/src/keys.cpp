// The key codes are the Linux input codes plus 8, which X11 (evdev keyboards) and Wayland
// (xkbcommon) both hand over; every Linux keyboard layout is a mapping from those places.
#include "keys.h"
#include "toolkit.h"

#include <array>
#include <utility>

namespace vp {

namespace {
constexpr std::pair<unsigned, UINT> kByPlace[] = {
    {10, '1'},           {11, '2'},         {12, '3'},      {13, '4'},        {14, '5'},
    {15, '6'},           {16, '7'},         {17, '8'},      {18, '9'},        {19, '0'},
    {20, VK_OEM_MINUS},  {21, VK_OEM_PLUS}, {24, 'Q'},      {25, 'W'},        {26, 'E'},
    {27, 'R'},           {28, 'T'},         {29, 'Y'},      {30, 'U'},        {31, 'I'},
    {32, 'O'},           {33, 'P'},         {34, VK_OEM_4}, {35, VK_OEM_6},   {38, 'A'},
    {39, 'S'},           {40, 'D'},         {41, 'F'},      {42, 'G'},        {43, 'H'},
    {44, 'J'},           {45, 'K'},         {46, 'L'},      {47, VK_OEM_1},   {48, VK_OEM_7},
    {49, VK_OEM_3},      {51, VK_OEM_5},    {52, 'Z'},      {53, 'X'},        {54, 'C'},
    {55, 'V'},           {56, 'B'},         {57, 'N'},      {58, 'M'},        {59, VK_OEM_COMMA},
    {60, VK_OEM_PERIOD}, {61, VK_OEM_2},    {65, VK_SPACE}, {94, VK_OEM_102},
};

constexpr std::array<UINT, 256> table() {
    std::array<UINT, 256> t{};
    for (auto [code, vk] : kByPlace)
        t[code] = vk;
    return t;
}
constexpr std::array<UINT, 256> kTable = table();

struct Typed {
    DWORD time = 0;
    char32_t ch = 0;
    bool known = false;
};
std::array<Typed, 256> g_typed; // by virtual key; UI thread
} // namespace

UINT vkFromKeycode(unsigned keycode) {
    return keycode < kTable.size() ? kTable[keycode] : 0;
}

// By virtual key, not by message: a key-down is translated soon after it is taken from the
// queue, before its key goes down again; the time stamp tells it from a posted key-down.
void rememberTyped(UINT vk, DWORD time, char32_t ch) {
    if (vk < g_typed.size())
        g_typed[vk] = Typed{time, ch, true};
}

bool typedCharacter(UINT vk, DWORD time, char32_t& ch) {
    if (vk >= g_typed.size() || !g_typed[vk].known || g_typed[vk].time != time)
        return false;
    ch = g_typed[vk].ch;
    return true;
}

} // namespace vp

VP_API SHORT GetKeyState(int vk) {
    return vp::toolkit::keyState(vk);
}
