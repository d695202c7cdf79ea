#include "platform/physics/parked_index.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sinkhole::physics {
namespace {

// Slices a few bodies deep: a query walks the two or three around it.
constexpr float kSliceLength = 4;
// Far beyond any level; a body flung further (or a broken pose) shares the last slice.
constexpr float kFarthestSlice = 1 << 28;

bool Before(const ParkedIndex::Key& x, const ParkedIndex::Key& y) {
    return x.minZ < y.minZ || (x.minZ == y.minZ && x.serial < y.serial);
}

} // namespace

int32_t ParkedIndex::SliceOf(float z) {
    const float slice = std::floor(z / kSliceLength);
    if (!(slice > -kFarthestSlice)) return static_cast<int32_t>(-kFarthestSlice); // also NaN
    return static_cast<int32_t>(std::min(slice, kFarthestSlice));
}

ParkedIndex::Key ParkedIndex::Insert(const Box& box, BodyState* body) {
    const Key key{box.min.z(), nextSerial_++};
    Slice& slice = slices_[SliceOf(key.minZ)];
    // The newest serial goes after every equal min z.
    const auto at = std::upper_bound(slice.begin(), slice.end(), key,
                                     [](const Key& k, const Entry& e) { return Before(k, e.key); });
    slice.insert(at, {box, key, body});
    ++size_;
    deepest_ = std::max(deepest_, box.max.z() - box.min.z());
    return key;
}

void ParkedIndex::Erase(const Key& key) {
    const auto found = slices_.find(SliceOf(key.minZ));
    assert(found != slices_.end() && "a parked body is missing from the index");
    if (found == slices_.end()) return;
    Slice& slice = found->second;
    const auto at = std::lower_bound(slice.begin(), slice.end(), key,
                                     [](const Entry& e, const Key& k) { return Before(e.key, k); });
    assert(at != slice.end() && at->key.serial == key.serial && "a parked body is missing from the index");
    if (at == slice.end() || at->key.serial != key.serial) return;
    slice.erase(at);
    --size_;
}

void ParkedIndex::Overlapping(const Box& query, std::vector<BodyState*>& out) const {
    if (size_ == 0) return;
    // A box overlapping the query has its min z no lower than the query's less the deepest box.
    const float lowest = query.min.z() - deepest_;
    const auto walk = [&](const Slice& slice) {
        for (const Entry& e : slice)
            if (e.box.min.z() >= lowest && e.box.Overlaps(query)) out.push_back(e.body);
    };
    const int32_t first = SliceOf(lowest), last = SliceOf(query.max.z());
    if (static_cast<uint64_t>(int64_t(last) - first) <= slices_.size()) {
        for (int64_t s = first; s <= last; ++s)
            if (const auto found = slices_.find(static_cast<int32_t>(s)); found != slices_.end())
                walk(found->second);
        return;
    }
    // A query longer than there are slices (a huge box): the slices it spans, in their order.
    std::vector<int32_t> spanned;
    for (const auto& [s, slice] : slices_)
        if (s >= first && s <= last && !slice.empty()) spanned.push_back(s);
    std::sort(spanned.begin(), spanned.end());
    for (int32_t s : spanned)
        walk(slices_.at(s));
}

} // namespace sinkhole::physics
