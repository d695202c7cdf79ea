#pragma once
// Resting bodies out of Bullet's world, by their bounding boxes in slices along the track (z), so that
// parking, unparking and finding those near a moving thing cost the few boxes of the slices around
// it, however many bodies wait elsewhere. Private to the physics module.
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

namespace sinkhole::physics {

struct BodyState;

struct Box {
    btVector3 min, max;
    /// The box grown by `by` on every side.
    Box Grown(float by) const { return {min - btVector3(by, by, by), max + btVector3(by, by, by)}; }
    bool Overlaps(const Box& o) const {
        return min.x() <= o.max.x() && o.min.x() <= max.x() && min.y() <= o.max.y() && o.min.y() <= max.y() &&
               min.z() <= o.max.z() && o.min.z() <= max.z();
    }
};

class ParkedIndex {
public:
    /// What a body is found by again when it leaves the index.
    struct Key {
        float minZ = 0;
        uint64_t serial = 0; ///< insertion order, which breaks ties of minZ
    };
    Key Insert(const Box& box, BodyState* body);
    /// Removes the body inserted under `key`.
    void Erase(const Key& key);
    /// Appends every body whose box overlaps `query` to `out`, by min z and, where equal, in the order
    /// they were inserted: the order does not depend on how the index is laid out.
    void Overlapping(const Box& query, std::vector<BodyState*>& out) const;
    /// Whether `Overlapping` would find anything.
    bool AnyOverlapping(const Box& query) const;
    size_t size() const { return size_; }
    /// Bodies inserted so far. Erasing only takes boxes away: a query that finds nothing finds nothing
    /// inside it, nor again, until this moves.
    uint64_t insertions() const { return nextSerial_ - 1; }

private:
    struct Entry {
        Box box;
        Key key;
        BodyState* body;
    };
    struct Slice {
        int32_t at;                 ///< its place along z, in slice lengths
        std::vector<Entry> entries; ///< by key
    };
    static int32_t SliceOf(float z);
    /// Calls `found` with each entry whose box overlaps `query`, in the order of `Overlapping`, until
    /// it returns true; returns whether it did.
    template <class Found> bool Walk(const Box& query, Found found) const;
    Slice& SliceAt(int32_t at);
    /// By place; a slice keeps its room when it empties, so bodies coming and going allocate nothing.
    std::vector<Slice> slices_;
    size_t size_ = 0;
    uint64_t nextSerial_ = 1;
    float deepest_ = 0; ///< the largest z extent inserted so far
};

} // namespace sinkhole::physics
