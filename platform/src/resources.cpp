// The registry of the program's resources (resources.h): tables registered at start-up,
// looked up by id.
#include "resources.h"

#include <map>
#include <mutex>

namespace {
// Maps ids to resource tables that callers register, behind one mutex shared by registration and
// lookup. Only pointers are stored, and lookups hand them out after the lock is released, so the
// registered arrays must outlive their use. Dialogs and menus are keyed by id, raw resources by
// type and id together.
struct Registry {
    std::mutex mutex;
    std::map<UINT, const VP_DLGTEMPLATE*> dialogs;
    std::map<UINT, const VP_MENUTEMPLATE*> menus;
    std::map<std::pair<UINT, UINT>, const VP_RAWRESOURCE*> raw;
    const VP_VERSIONINFO* version = nullptr;
};
Registry& registry() {
    static Registry r; // constructed on first use: registration runs during static init
    return r;
}
} // namespace

VP_API void VpRegisterResources(const VP_RESOURCES* resources) {
    if (!resources)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // An id registered again replaces the earlier entry.
    for (int i = 0; i < resources->dialogCount; ++i)
        r.dialogs[resources->dialogs[i].id] = &resources->dialogs[i];
    for (int i = 0; i < resources->menuCount; ++i)
        r.menus[resources->menus[i].id] = &resources->menus[i];
    // A table without version information leaves the one registered before in place.
    if (resources->version)
        r.version = resources->version;
}

VP_API void VpRegisterRawResources(const VP_RAWRESOURCE* items, int count) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (int i = 0; i < count; ++i)
        r.raw[{items[i].type, items[i].id}] = &items[i];
}

VP_API const VP_DLGTEMPLATE* VpFindDialogTemplate(UINT id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.dialogs.find(id);
    return it == r.dialogs.end() ? nullptr : it->second;
}

VP_API const VP_MENUTEMPLATE* VpFindMenuTemplate(UINT id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.menus.find(id);
    return it == r.menus.end() ? nullptr : it->second;
}

VP_API const VP_VERSIONINFO* VpGetVersionInfo(void) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.version;
}

namespace vp {
const VP_RAWRESOURCE* findRawResource(UINT type, UINT id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Both parts must match: the same id under another type is a different resource, and an
    // unknown pair gives null.
    auto it = r.raw.find({type, id});
    return it == r.raw.end() ? nullptr : it->second;
}
} // namespace vp
