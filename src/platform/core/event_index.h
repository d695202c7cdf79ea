#pragma once
/// The index behind `Event`: for each (component handle, handler) key the place of its last entry in
/// the event's list. Open addressing in one array (linear probing, deletion by shifting the run back),
/// so that subscribing allocates nothing per entry: a level load subscribes thousands of listeners and
/// its unload takes them all out again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/handle.h"

namespace sinkhole {

/// What an event entry is known by: the component's handle (never reused) and the handler's bytes.
namespace detail {
struct AnyClass; // the handler slot's size: a member function pointer's, the same for every class
}
struct EventKey {
    HandleId target;
    unsigned char handler[sizeof(void(detail::AnyClass::*)())]; // 16 on x86-64, 8 on wasm32
    bool operator==(const EventKey& o) const {
        return target == o.target && std::memcmp(handler, o.handler, sizeof handler) == 0;
    }
};

class EventIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    static constexpr size_t kMissing = SIZE_MAX;

    /// The slot holding `key`, or kMissing.
    size_t Find(const EventKey& key) const {
        if (count_ == 0) return kMissing;
        for (size_t i = Home(key);; i = Next(i)) {
            const Slot& s = slots_[i];
            if (s.place == kNone) return kMissing;
            if (s.key == key) return i;
        }
    }
    uint32_t& PlaceAt(size_t slot) { return slots_[slot].place; }
    /// Files `place` under `key` and returns what was filed there before (kNone for a new key).
    uint32_t Put(const EventKey& key, uint32_t place) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.place == kNone) {
                s = {key, place};
                ++count_;
                return kNone;
            }
            if (s.key == key) {
                const uint32_t before = s.place;
                s.place = place;
                return before;
            }
        }
    }
    /// Empties a slot that `Find` returned.
    void EraseAt(size_t hole) {
        // Shift back every later slot of the run whose home does not lie between the hole and it.
        for (size_t i = Next(hole);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.place == kNone) break;
            const size_t home = Home(s.key);
            const bool stays = hole < i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (stays) continue;
            slots_[hole] = s;
            hole = i;
        }
        slots_[hole].place = kNone;
        --count_;
    }
    void Clear() {
        for (Slot& s : slots_)
            s.place = kNone;
        count_ = 0;
    }
    size_t size() const { return count_; }

private:
    struct Slot {
        EventKey key;
        uint32_t place = kNone;
    };
    size_t Home(const EventKey& k) const {
        static_assert(sizeof k.handler <= 16);
        uint64_t handler[2] = {0, 0};
        std::memcpy(handler, k.handler, sizeof k.handler);
        const uint64_t target = (static_cast<uint64_t>(k.target.generation) << 32) | k.target.index;
        uint64_t h = (target ^ handler[0] * 0xC2B2AE3D27D4EB4Full ^ handler[1]) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (slots_.size() - 1); // the well-mixed high bits
    }
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& s : old)
            if (s.place != kNone) Put(s.key, s.place);
    }
    std::vector<Slot> slots_; ///< a power of two in size, at most half full
    size_t count_ = 0;
};

} // namespace sinkhole
