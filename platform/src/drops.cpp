// The names of a drop, as WM_DROPFILES hands them to the window procedure; which windows take
// drops. The toolkit delivers the drop itself (its drag and drop events).
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <cstring>

using namespace vp;

VP_API UINT DragQueryFileA(HDROP h, UINT i, LPSTR buf, UINT cch) {
    auto d = handles().get<Drop>(h, Kind::Drop);
    if (!d)
        return 0;
    if (i == 0xFFFFFFFFu)
        return (UINT)d->files.size();
    if (i >= d->files.size())
        return 0;
    const std::string& f = d->files[i];
    if (!buf || cch == 0)
        return (UINT)f.size();
    UINT n = std::min<UINT>((UINT)f.size(), cch - 1);
    memcpy(buf, f.data(), n);
    buf[n] = '\0';
    return n;
}
void vp::dragFinish(HDROP h) {
    handles().remove(h);
}
VP_API void DragAcceptFiles(HWND h, BOOL accept) {
    auto w = uiWindowRecord(h);
    if (!w)
        return;
    if (accept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~WS_EX_ACCEPTFILES;
    toolkit::acceptDrops(*w, accept);
}
