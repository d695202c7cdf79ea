#include "platform/physics/parked_index.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sinkhole::physics {
namespace {

// Slices some rows of items deep: a query mostly walks one or two, and parking or waking a body
// shifts only its own slice.
constexpr float kSliceLength = 16;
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

ParkedIndex::Slice& ParkedIndex::SliceAt(int32_t at) {
    const auto found = std::lower_bound(slices_.begin(), slices_.end(), at,
                                        [](const Slice& s, int32_t a) { return s.at < a; });
    if (found != slices_.end() && found->at == at) return *found;
    return *slices_.insert(found, Slice{at, {}});
}

ParkedIndex::Key ParkedIndex::Insert(const Box& box, BodyState* body) {
    const Key key{box.min.z(), nextSerial_++};
    std::vector<Entry>& slice = SliceAt(SliceOf(key.minZ)).entries;
    // The newest serial goes after every equal min z.
    const auto at = std::upper_bound(slice.begin(), slice.end(), key,
                                     [](const Key& k, const Entry& e) { return Before(k, e.key); });
    slice.insert(at, {box, key, body});
    ++size_;
    deepest_ = std::max(deepest_, box.max.z() - box.min.z());
    return key;
}

void ParkedIndex::Erase(const Key& key) {
    std::vector<Entry>& slice = SliceAt(SliceOf(key.minZ)).entries;
    const auto at = std::lower_bound(slice.begin(), slice.end(), key,
                                     [](const Entry& e, const Key& k) { return Before(e.key, k); });
    assert(at != slice.end() && at->key.serial == key.serial && "a parked body is missing from the index");
    if (at == slice.end() || at->key.serial != key.serial) return;
    slice.erase(at);
    --size_;
}

void ParkedIndex::Overlapping(const Box& query, std::vector<BodyState*>& out) const {
    Walk(query, [&](const Entry& e) {
        out.push_back(e.body);
        return false;
    });
}

bool ParkedIndex::AnyOverlapping(const Box& query) const {
    return Walk(query, [](const Entry&) { return true; });
}

template <class Found> bool ParkedIndex::Walk(const Box& query, Found found) const {
    if (size_ == 0) return false;
    // A box overlapping the query has its min z no lower than the query's less the deepest box; the
    // slices hold their boxes by min z, so the walk covers that range of min z and no more.
    const float lowest = query.min.z() - deepest_, highest = query.max.z();
    const int32_t first = SliceOf(lowest), last = SliceOf(highest);
    auto slice = std::lower_bound(slices_.begin(), slices_.end(), first,
                                  [](const Slice& s, int32_t a) { return s.at < a; });
    for (; slice != slices_.end() && slice->at <= last; ++slice) {
        const std::vector<Entry>& entries = slice->entries;
        auto e = slice->at == first
                     ? std::lower_bound(entries.begin(), entries.end(), lowest,
                                        [](const Entry& x, float z) { return x.box.min.z() < z; })
                     : entries.begin();
        for (; e != entries.end() && e->box.min.z() <= highest; ++e)
            if (e->box.Overlaps(query) && found(*e)) return true;
    }
    return false;
}

} // namespace sinkhole::physics
