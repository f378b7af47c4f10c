// The print dialogs' global memory blocks, as Windows lays them out: the device mode and the
// device names of the chosen printer.
#include "printblocks.h"

#include "internal.h"

#include <algorithm>
#include <cstring>

namespace vp {

// Reads printer names out of DEVMODE and DEVNAMES blocks, and builds such blocks. The functions
// that take or make a handle lock it only while they touch the memory, so callers get handles and
// strings, not pointers into a block. devModeBlock picks the memory and leaves the fields to
// fillDevMode.
static_assert(sizeof(DEVMODEA) == 156, "the device mode keeps the platform's size");

std::string nameInDevNames(HGLOBAL h) {
    if (!h || globalSize(h) < sizeof(DEVNAMES))
        return {};
    auto* p = static_cast<const char*>(GlobalLock(h));
    std::string name;
    const auto* dn = reinterpret_cast<const DEVNAMES*>(p);
    size_t size = globalSize(h);
    // The offset comes from the block itself, so it is checked against the block's size; strnlen
    // stops at the block's end if no terminator comes first.
    if (dn->wDeviceOffset < size)
        name.assign(p + dn->wDeviceOffset,
                    strnlen(p + dn->wDeviceOffset, size - dn->wDeviceOffset));
    GlobalUnlock(h);
    return name;
}
std::string nameInDevMode(HGLOBAL h) {
    if (!h || globalSize(h) < sizeof(DEVMODEA))
        return {};
    auto* dm = static_cast<const DEVMODEA*>(GlobalLock(h));
    std::string name(reinterpret_cast<const char*>(dm->dmDeviceName),
                     strnlen(reinterpret_cast<const char*>(dm->dmDeviceName), CCHDEVICENAME));
    GlobalUnlock(h);
    return name;
}

void fillDevMode(DEVMODEA& dm, const std::string& name, int copies, bool landscape) {
    std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
    // At most CCHDEVICENAME - 1 bytes are copied, so the cleared last byte still ends a name that
    // was cut.
    std::memcpy(dm.dmDeviceName, name.data(), std::min<size_t>(name.size(), CCHDEVICENAME - 1));
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields |= DM_COPIES | DM_ORIENTATION;
    dm.dmCopies = (short)copies;
    dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

HGLOBAL devModeBlock(HGLOBAL given, const std::string& name, int copies, bool landscape) {
    // A given block that is too small is not freed here; it stays the caller's. GHND zeroes a new
    // one.
    HGLOBAL h = given && globalSize(given) >= sizeof(DEVMODEA)
                    ? given
                    : GlobalAlloc(GHND, sizeof(DEVMODEA));
    if (!h)
        return nullptr;
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(h));
    fillDevMode(*dm, name, copies, landscape);
    GlobalUnlock(h);
    return h;
}

HGLOBAL devNamesBlock(const std::string& name, bool isDefault) {
    const std::string driver = "CUPS", port = "cups:" + name;
    size_t size = sizeof(DEVNAMES) + driver.size() + 1 + name.size() + 1 + port.size() + 1;
    // The offsets are WORDs, so the whole block must stay within their range.
    if (size > 0xFFFF)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(h));
    auto* dn = reinterpret_cast<DEVNAMES*>(p);
    size_t at = sizeof(DEVNAMES);
    // Appends s with its terminator and returns where it starts: for "Office", 8, 13 and 20 in a
    // block of 32 bytes.
    auto put = [&](const std::string& s) {
        std::memcpy(p + at, s.c_str(), s.size() + 1);
        WORD off = (WORD)at;
        at += s.size() + 1;
        return off;
    };
    dn->wDriverOffset = put(driver);
    dn->wDeviceOffset = put(name);
    dn->wOutputOffset = put(port);
    dn->wDefault = isDefault ? DN_DEFAULTPRN : 0;
    GlobalUnlock(h);
    return h;
}

} // namespace vp
