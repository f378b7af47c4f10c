// What the list view's files share: its items, columns and state, the layout of rows and
// scroll bars, and the helpers that painting and input both use. Internal to the layer.
#pragma once

#include "internal.h"
#include "toolkit.h"
#include "winapi.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vp::listview {

struct ListItem {
    std::vector<std::string> texts; // by sub-item
    UINT state = 0;                 // LVIS_
    LPARAM param = 0;
};
struct Column {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
};
struct ListState {
    std::deque<ListItem> items; // a deque: the lowest items are deleted first, one by one
    std::vector<Column> columns;
    DWORD exStyle = 0;
    int top = 0;     // first row in view
    int left = 0;    // pixels scrolled to the left
    int focus = -1;  // the focused item
    int anchor = -1; // where a Shift range starts
    int selected = 0;
    int unselectedBelow = 0; // items [0, this) are known to be unselected: where a search starts
    int rowHeight = 0;
    bool leftDown = false, rightDown = false;
    int thumbDrag = 0; // 0, or the bar whose thumb is dragged: 1 vertical, 2 horizontal
    int thumbGrab = 0; // the mouse's offset in the thumb
};
extern std::map<HWND, ListState> g_lists;

constexpr int kTextMargin = 6;
constexpr int kLineScroll = 20; // pixels a horizontal line step scrolls

// Where the rows go and the scroll bars, which each take room from the other's decision: a
// vertical bar when the rows do not fit the height, a horizontal one when the columns do not
// fit the width.
struct Layout {
    RECT view{}; // the rows' area, below the header, left of and above the bars
    bool vbar = false, hbar = false;
    RECT vrect{}, hrect{};
    int perPage = 1;
};

DWORD styleOf(HWND h);
int count(const ListState& s);
int rowHeight(HWND h, ListState& s);
int headerHeight(HWND h, ListState& s);
RECT client(HWND h);
int columnsWidth(const ListState& s);
Layout layout(HWND h, ListState& s);
int perPage(HWND h, ListState& s);
int maxTop(HWND h, ListState& s);
int maxLeft(HWND h, ListState& s);
RECT rowRect(HWND h, ListState& s, int i);
int itemAt(HWND h, ListState& s, int x, int y);
void invalidateItem(HWND h, ListState& s, int i);
void setTop(HWND h, ListState& s, int top);
void setLeft(HWND h, ListState& s, int left);
void ensureVisible(HWND h, ListState& s, int i);
void setState(HWND h, ListState& s, int i, UINT state, UINT mask);
void selectOnly(HWND h, ListState& s, int keep);
void selectRange(HWND h, ListState& s, int a, int b, bool keepOthers);
void setFocusItem(HWND h, ListState& s, int i);
LRESULT notify(HWND h, UINT code, NMHDR* hdr);
UINT keyFlags();
void notifyActivate(HWND h, UINT code, int item, LPARAM lp);
void click(HWND h, ListState& s, int i, WPARAM keys, bool right);
void key(HWND h, ListState& s, WPARAM vk);

// The scroll bars, the toolkit's (qt/scrollbar.cpp): a press on one (true when it took it),
// the thumb dragged, the bars drawn onto the list's context. UI thread.
bool scrollBarPress(HWND h, ListState& s, int x, int y);
void thumbMove(HWND h, ListState& s, int x, int y);
void paintBars(HWND h, ListState& s, HDC dc);
// WM_PAINT: the header, the rows in view and the bars.
void paint(HWND h, ListState& s);

} // namespace vp::listview
