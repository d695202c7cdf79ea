/*
 * Keeps the entries sorted by the lowest z of their boxes, so that inserting, erasing and querying
 * each start with a binary search.
 */
#include "platform/physics/parked_index.h"

#include <algorithm>
#include <cassert>

namespace sinkhole::physics {

void ParkedIndex::Insert(const Box& box, BodyState* body) {
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), box.min.z(),
                                     [](float z, const Entry& e) { return z < e.box.min.z(); });
    entries_.insert(at, {box, body});
    // Erase does not lower this. A value that is too large only makes queries look at more boxes.
    deepest_ = std::max(deepest_, box.max.z() - box.min.z());
}

void ParkedIndex::Erase(BodyState* body, float minZ) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), minZ,
                               [](const Entry& e, float z) { return e.box.min.z() < z; });
    // Several boxes can share one min z, so the search walks on to the right body.
    while (it != entries_.end() && it->body != body)
        ++it;
    assert(it != entries_.end() && "a parked body is missing from the index");
    if (it != entries_.end()) entries_.erase(it);
}

void ParkedIndex::Overlapping(const Box& query, std::vector<BodyState*>& out) const {
    // With a deepest box of 4 and a query from z 10 to 12, the scan starts at min z 6, since a box
    // from 6 to 10 still touches, and stops past 12.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), query.min.z() - deepest_,
                               [](const Entry& e, float z) { return e.box.min.z() < z; });
    for (; it != entries_.end() && it->box.min.z() <= query.max.z(); ++it)
        if (it->box.Overlaps(query)) out.push_back(it->body);
}

} // namespace sinkhole::physics
