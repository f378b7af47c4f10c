// Global memory blocks, as the print dialogs hand them over: a movable block is an entry of the
// handle table (a stale handle fails cleanly), a fixed one is known by its address.
#include "handles.h"
#include "internal.h"

#include "winapi.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vp {
namespace {

struct GlobalBlock : Object {
    GlobalBlock() : Object(Kind::Global) {}
    std::vector<unsigned char> bytes;
    int locks = 0;
    bool movable = false;
};

std::mutex g_fixedMutex;
std::map<void*, std::shared_ptr<GlobalBlock>>& fixedBlocks() {
    static std::map<void*, std::shared_ptr<GlobalBlock>> blocks;
    return blocks;
}

std::shared_ptr<GlobalBlock> blockOf(HGLOBAL h) {
    if (auto b = handles().get<GlobalBlock>(h, Kind::Global))
        return b;
    std::lock_guard lock(g_fixedMutex);
    auto it = fixedBlocks().find(h);
    return it == fixedBlocks().end() ? nullptr : it->second;
}

} // namespace
} // namespace vp

using namespace vp;

VP_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (uFlags & ~(UINT)(GMEM_MOVEABLE | GMEM_ZEROINIT))
        return nullptr;
    auto b = std::make_shared<GlobalBlock>();
    try {
        // One byte at least, so that every block has an address; always zeroed here.
        b->bytes.assign(dwBytes ? dwBytes : 1, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    b->movable = uFlags & GMEM_MOVEABLE;
    if (b->movable)
        return handles().add(b);
    void* p = b->bytes.data();
    std::lock_guard lock(g_fixedMutex);
    fixedBlocks()[p] = b;
    return p;
}

VP_API LPVOID GlobalLock(HGLOBAL hMem) {
    auto b = blockOf(hMem);
    if (!b)
        return nullptr;
    if (b->movable)
        ++b->locks; // only movable blocks count their locks
    return b->bytes.data();
}

VP_API BOOL GlobalUnlock(HGLOBAL hMem) {
    auto b = blockOf(hMem);
    if (!b)
        return FALSE;
    if (b->locks == 0)
        return FALSE;
    --b->locks;
    return b->locks > 0;
}

VP_API HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (handles().get<GlobalBlock>(hMem, Kind::Global)) {
        handles().remove(hMem);
        return nullptr;
    }
    std::lock_guard lock(g_fixedMutex);
    if (fixedBlocks().erase(hMem))
        return nullptr;
    return hMem;
}

SIZE_T vp::globalSize(HGLOBAL hMem) {
    auto b = blockOf(hMem);
    return b ? b->bytes.size() : 0;
}
