/*
 * Keeps the table that turns an index and a generation into an object pointer. Construction takes
 * a slot, death bumps its generation so that older handles stop matching, and destruction gives
 * the slot back for reuse.
 */
#include "engine/scene/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Main thread only, like the rest of the scene.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // index 0 stays empty so a default Ref never resolves
    std::vector<std::uint32_t> freeList;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    if (!t.freeList.empty()) {
        index_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index_].object = this;
    generation_ = t.slots[index_].generation;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& slot = t.slots[index_];
    // MarkDead has already bumped the generation if it ran, so this covers an object freed while
    // still alive. Either way a slot at 5 ends at 6.
    if (slot.generation == generation_) ++slot.generation;
    slot.object = nullptr;
    t.freeList.push_back(index_);
}

void Object::MarkDead() {
    if (!alive_) return;
    alive_ = false;
    ++Table().slots[index_].generation;
}

Object* Object::Resolve(std::uint32_t index, std::uint32_t generation) {
    HandleTable& t = Table();
    if (index == 0 || index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace engine
