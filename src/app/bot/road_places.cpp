#include "app/bot/road_places.h"

#include <cmath>

#include "platform/core/std_compat.h"
#include "platform/track/track.h"

namespace sinkhole::app {
namespace {
// Room for the places of a level's stretch of road; the moving things add one a frame each, so the
// table empties itself when half full rather than growing.
constexpr size_t kEntries = 4096;
// How far from the guess the projection may go. A winding road passes near itself: a place beside
// one stretch is far off another, and the nearest stretch to the guess is the one that counts. Past
// this the place is not beside the road near the guess, and the frame at the guess places it.
constexpr float kProjectionReach = 8;

size_t HashOf(Vec3 p) {
    const uint64_t x = BitCast<uint32_t>(p.x), y = BitCast<uint32_t>(p.y), z = BitCast<uint32_t>(p.z);
    const uint64_t h =
        (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full) ^ (z * 0x165667B19E3779F9ull);
    return static_cast<size_t>(h ^ (h >> 29));
}

bool SameBits(Vec3 a, Vec3 b) {
    return BitCast<uint32_t>(a.x) == BitCast<uint32_t>(b.x) &&
           BitCast<uint32_t>(a.y) == BitCast<uint32_t>(b.y) &&
           BitCast<uint32_t>(a.z) == BitCast<uint32_t>(b.z);
}
} // namespace

void RoadPlaces::Clear() {
    entries_.assign(kEntries, Entry{});
    count_ = 0;
}

void RoadPlaces::Use(const Track& track) {
    const uint64_t version = track.version();
    if (&track == track_ && version == version_ && !entries_.empty()) return;
    track_ = &track;
    version_ = version;
    Clear();
}

RoadPlaces::Place RoadPlaces::Project(Vec3 position, float guess) const {
    if (const auto place = track_->PlaceNear(position, guess, kProjectionReach))
        return {place->distance, glm::dot(position - place->frame.position, place->frame.right)};
    const TrackFrame f = track_->Frame(guess);
    return {track_->ClampDistance(guess), glm::dot(position - f.position, f.right)};
}

RoadPlaces::Place RoadPlaces::At(Vec3 position, float guess) {
    const size_t mask = entries_.size() - 1;
    size_t slot = HashOf(position) & mask;
    for (; entries_[slot].used; slot = (slot + 1) & mask) {
        Entry& e = entries_[slot];
        if (!SameBits(e.position, position)) continue;
        // A place seen from another stretch of a winding road was placed beside that stretch.
        if (std::fabs(e.place.distance - guess) <= kProjectionReach) {
            ++kept_;
            return e.place;
        }
        ++placed_;
        e.place = Project(position, guess);
        return e.place;
    }
    ++placed_;
    const Place place = Project(position, guess);
    if (count_ + 1 > entries_.size() / 2) {
        Clear();
        slot = HashOf(position) & mask;
    }
    entries_[slot] = {position, place, true};
    ++count_;
    return place;
}

} // namespace sinkhole::app
