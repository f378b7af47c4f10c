// The clipboard: text in global memory blocks, CF_UNICODETEXT as UTF-16 and CF_TEXT as UTF-8,
// the rules of opening and owning; on xcb (Clipboard.UnderXcb) what another program reads of it
// and what it puts there.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vptest;

namespace {
HGLOBAL blockWith(const void* bytes, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(h), bytes, n);
    GlobalUnlock(h);
    return h;
}
HGLOBAL utf8Block(const std::string& s) {
    return blockWith(s.c_str(), s.size() + 1);
}
HGLOBAL utf16Block(const std::u16string& s) {
    return blockWith(s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

// The text of the clipboard in a format, read as a program does; "<none>" when there is none.
std::string readUtf8() {
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    HANDLE h = GetClipboardData(CF_TEXT);
    std::string s = h ? std::string(static_cast<const char*>(GlobalLock(h))) : "<none>";
    if (h)
        GlobalUnlock(h);
    CloseClipboard();
    return s;
}
std::u16string readUtf16() {
    if (!OpenClipboard(nullptr))
        return u"<not opened>";
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    std::u16string s = h ? std::u16string(static_cast<const char16_t*>(GlobalLock(h))) : u"<none>";
    if (h)
        GlobalUnlock(h);
    CloseClipboard();
    return s;
}

bool put(UINT format, HGLOBAL block) {
    if (!OpenClipboard(nullptr))
        return false;
    bool ok = EmptyClipboard() && SetClipboardData(format, block) == block;
    CloseClipboard();
    return ok;
}
} // namespace

// Text set in one format reads back the same in both, beyond the BMP too.
TEST(Clipboard, TextRoundTripsInBothFormats) {
    const std::string utf8 = "Кадр 00:12:31.400 \xE2\x9C\x93 \xF0\x9D\x84\x9E\r\nстрока";
    const std::u16string utf16 = u"Кадр 00:12:31.400 \u2713 \U0001D11E\r\nстрока";
    ASSERT_TRUE(put(CF_UNICODETEXT, utf16Block(utf16)));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(readUtf8(), utf8);
    EXPECT_EQ(readUtf16(), utf16);

    ASSERT_TRUE(put(CF_TEXT, utf8Block("второй")));
    EXPECT_EQ(readUtf16(), u"второй");
    EXPECT_EQ(readUtf8(), "второй");
}

// Bad text has a defined outcome: a block without its NUL ends at the block's end, bytes that
// are no UTF-8 read as U+FFFD.
TEST(Clipboard, UnterminatedAndMalformedText) {
    ASSERT_TRUE(put(CF_TEXT, blockWith("abc", 3)));
    EXPECT_EQ(readUtf8(), "abc");
    ASSERT_TRUE(put(CF_TEXT, utf8Block("a\xFF"
                                       "b\xD0")));
    EXPECT_EQ(readUtf16(), u"a\uFFFDb\uFFFD");
    ASSERT_TRUE(put(CF_UNICODETEXT, blockWith(u"xy", 4)));
    EXPECT_EQ(readUtf8(), "xy");
}

TEST(Clipboard, OpeningAndOwnership) {
    HGLOBAL block = utf8Block("text");
    // Not open: nothing is set, the block stays the caller's.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GlobalFree(block), nullptr);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "open once at a time";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    HGLOBAL other = utf8Block("x");
    EXPECT_EQ(SetClipboardData(2 /* CF_BITMAP */, other), nullptr) << "text only";
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "no delayed rendering";
    EXPECT_EQ(GlobalFree(other), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// Another program reads what was set and the program reads what another set.
TEST(Clipboard, WithOtherProgramsThroughTheWindowSystem) {
    if (!onXcb())
        GTEST_SKIP() << "runs on xcb (Clipboard.UnderXcb)";
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    pump(50);
    ASSERT_TRUE(OpenClipboard(top));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = utf16Block(u"Сведения о записи\nSHA-256: 0f3a");
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    int status = -1;
    std::string read = runPumping("timeout 10 xclip -o -selection clipboard", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, "Сведения о записи\nSHA-256: 0f3a");

    // xclip stays behind to serve what it put there: not on this command's output.
    runPumping("printf 'из другой программы ✓' | xclip -i -selection clipboard >/dev/null 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(readUtf8(), "из другой программы ✓");
    DestroyWindow(top);
}
