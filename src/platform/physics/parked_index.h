#pragma once
// Resting bodies out of Bullet's world, by their bounding boxes sorted along the track (z), so that
// finding those near a moving thing costs a binary search and the few boxes around it.
// Private to the physics module.
#include <LinearMath/btVector3.h>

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
    void Insert(const Box& box, BodyState* body);
    /// Removes `body`, inserted with a box whose min z was `minZ`.
    void Erase(BodyState* body, float minZ);
    /// Appends every body whose box overlaps `query` to `out`.
    void Overlapping(const Box& query, std::vector<BodyState*>& out) const;
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Box box;
        BodyState* body;
    };
    std::vector<Entry> entries_; ///< by box.min.z
    float deepest_ = 0;          ///< the largest z extent inserted so far
};

} // namespace sinkhole::physics
