// The frame number the main window's video window shows, read from its pixels (the sample
// maker burns it into every picture); -1 when none can be read.
#pragma once

#include "app/VimbraDlg.h"
#include "framecode.h"

#include <vp_test.h>

#include <cstdint>
#include <vector>

namespace vimbra::test {

inline int64_t ShownFrame(CVimbraDlg& dlg) {
    const HWND hVideo = dlg.m_Video.GetSafeHwnd();
    int cx = 0, cy = 0;
    VpGetWindowPixels(hVideo, nullptr, 0, &cx, &cy);
    if (cx <= 0 || cy <= 0)
        return -1;
    std::vector<uint8_t> px(size_t(cx) * size_t(cy) * 4);
    if (!VpGetWindowPixels(hVideo, px.data(), int(px.size()), &cx, &cy))
        return -1;
    return framecode::read({px.data(), cx, cy, cx * 4, framecode::PixelFormat::Bgra32});
}

} // namespace vimbra::test
