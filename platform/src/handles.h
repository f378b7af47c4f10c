// The handle table: every handle the C API gives out is an index into this table plus the
// generation of the slot, so a handle that outlived its object fails cleanly instead of
// reaching freed memory. Thread-safe (the plug-ins' threads check window handles).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vp {

enum class Kind : uint8_t {
    Window = 1,
    DC,
    Brush,
    Pen,
    Font,
    Bitmap,
    Icon,
    Cursor,
    Menu,
    Module,
    Drop,
    Resource,
    ImageList,
    File,
    Find,
    Global,
    HashAlgorithm,
    Hash,
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    void* handle = nullptr;
    bool permanent = false; // stock objects: DeleteObject leaves them alone
};

class HandleTable {
public:
    void* add(std::shared_ptr<Object> obj);
    std::shared_ptr<Object> get(const void* h) const;
    template <class T> std::shared_ptr<T> get(const void* h, Kind k) const {
        auto o = get(h);
        if (!o || o->kind != k)
            return nullptr;
        return std::static_pointer_cast<T>(o);
    }
    std::shared_ptr<Object> remove(const void* h);
    int liveCount() const;

private:
    struct Slot {
        uint32_t generation = 1;
        std::shared_ptr<Object> obj;
    };
    bool decode(const void* h, uint32_t& index, uint32_t& gen) const;
    mutable std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

HandleTable& handles();

} // namespace vp
