/*
 * Keeps the objects in a vector of slots and the indexes of emptied slots in a free list. add
 * fills a slot and hands out its place and generation packed in one pointer; get and remove unpack
 * that pointer and compare generations under the mutex. remove raises the generation as it empties
 * the slot, which is what makes older handles stop matching.
 */
#include "handles.h"

#include "winapi.h"

namespace vp {

// A handle is (generation << 32) | (index + 1): never 0, and never one of the small
// sentinel values the API gives meaning to (HWND_BOTTOM, HWND_TOPMOST, ...).
bool HandleTable::decode(const void* h, uint32_t& index, uint32_t& gen) const {
    auto v = reinterpret_cast<uint64_t>(h);
    uint32_t lo = (uint32_t)(v & 0xffffffffu);
    gen = (uint32_t)(v >> 32);
    if (lo == 0 || gen == 0)
        return false;
    // 0x0000000200000005 decodes to generation 2, index 4.
    index = lo - 1;
    return true;
}

void* HandleTable::add(std::shared_ptr<Object> obj) {
    std::lock_guard lock(m_mutex);
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = (uint32_t)m_slots.size();
        m_slots.emplace_back();
    }
    Slot& s = m_slots[index];
    s.obj = std::move(obj);
    void* h = reinterpret_cast<void*>(((uint64_t)s.generation << 32) | (uint64_t)(index + 1));
    s.obj->handle = h;
    return h;
}

std::shared_ptr<Object> HandleTable::get(const void* h) const {
    uint32_t index, gen;
    if (!decode(h, index, gen))
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (index >= m_slots.size() || m_slots[index].generation != gen)
        return nullptr;
    return m_slots[index].obj;
}

std::shared_ptr<Object> HandleTable::remove(const void* h) {
    uint32_t index, gen;
    if (!decode(h, index, gen))
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (index >= m_slots.size() || m_slots[index].generation != gen || !m_slots[index].obj)
        return nullptr;
    Slot& s = m_slots[index];
    // The reference leaves with the caller, so the object is not destroyed here under m_mutex,
    // which is not recursive.
    auto obj = std::move(s.obj);
    s.obj.reset();
    // After 0xffffffff the count goes on at 1, as decode refuses generation 0.
    if (++s.generation == 0)
        s.generation = 1;
    m_free.push_back(index);
    return obj;
}

int HandleTable::liveCount() const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Slot& s : m_slots)
        if (s.obj && !s.obj->permanent)
            ++n;
    return n;
}

HandleTable& handles() {
    static HandleTable* t = new HandleTable; // lives to the end: plug-in threads may still ask
    return *t;
}

} // namespace vp
