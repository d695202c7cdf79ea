#pragma once
/// Where things stand on the road, kept while they stand still: the autopilot's memory of the track
/// distance and the sideways offset of each place it has seen something at.
///
/// A place is keyed by the position itself (its bits), so a thing that has not moved is found again
/// without asking the track, and one that moved is placed afresh; two things at the very same spot
/// share one answer, which is theirs both. Placing is a projection onto the track (the distance whose
/// frame has the place straight to its side), so the answer depends on the position alone, not on
/// where the runner was when it first saw the place. A rebuilt or another track forgets every place.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole {
class Track;
}

namespace sinkhole::app {

class RoadPlaces {
public:
    struct Place {
        float distance = 0; ///< along the track, world units
        float side = 0;     ///< to the right of the track's middle, world units
    };
    /// Forgets every place if `track` is not the one (or the build of it) the places were found on.
    void Use(const Track& track);
    /// The place of `position` on the track last given to `Use`; `guess` is a distance near it,
    /// where the projection starts when the place is new.
    Place At(Vec3 position, float guess);

    /// How often `At` found a place kept from before, and how often it asked the track.
    uint64_t kept() const { return kept_; }
    uint64_t placed() const { return placed_; }

private:
    struct Entry {
        Vec3 position{0};
        Place place;
        bool used = false;
    };
    Place Project(Vec3 position, float guess) const;
    void Clear();

    std::vector<Entry> entries_; ///< open addressing, a power of two long
    size_t count_ = 0;
    const Track* track_ = nullptr;
    uint64_t version_ = 0;
    uint64_t kept_ = 0, placed_ = 0;
};

} // namespace sinkhole::app
