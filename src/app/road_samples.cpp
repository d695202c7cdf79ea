#include "app/road_samples.h"

#include <algorithm>
#include <cmath>

#include "platform/track/track.h"

namespace sinkhole::app {

void RoadSamples::Use(const Track& track) {
    const uint64_t version = track.version();
    if (&track == track_ && version == version_) return;
    track_ = &track;
    version_ = version;
    length_ = track.length();
    closed_ = track.closed;
    // One more than the length needs: the last interval ends at the track's end (or wraps to its start).
    entries_.assign(static_cast<size_t>(std::ceil(length_ / kSpacing)) + 2, Entry{});
}

const RoadSamples::Entry& RoadSamples::Sampled(size_t i) {
    Entry& e = entries_[std::min(i, entries_.size() - 1)];
    if (!e.taken) {
        // Sample wraps distances past the end of a closed track and clamps them on an open one.
        const TrackSample s = track_->Sample(static_cast<float>(i) * kSpacing);
        e.frame = {s.position, s.right};
        e.taken = true;
    }
    return e;
}

RoadSamples::Frame RoadSamples::At(float distance) {
    if (!track_ || length_ <= 0) return {};
    // As the track clamps or wraps distances, without asking it every time.
    float d = 0;
    if (!std::isfinite(distance)) {
        d = 0;
    } else if (!closed_) {
        d = std::clamp(distance, 0.0f, length_);
    } else if (distance >= 0 && distance < length_) {
        d = distance;
    } else {
        d = std::fmod(distance, length_);
        if (d < 0) d += length_;
        if (d >= length_) d = 0;
    }
    const float cell = d / kSpacing;
    const auto i = static_cast<size_t>(std::max(std::floor(cell), 0.0f));
    const float start = static_cast<float>(i) * kSpacing;
    // On an open track the last interval is shorter: it ends at the track's end.
    const float end = closed_ ? start + kSpacing : std::min(start + kSpacing, length_);
    const float f = end > start ? std::clamp((d - start) / (end - start), 0.0f, 1.0f) : 0.0f;
    const Frame& a = Sampled(i).frame;
    const Frame& b = Sampled(i + 1).frame;
    const Vec3 right = glm::mix(a.right, b.right, f);
    const float len = glm::length(right);
    return {glm::mix(a.position, b.position, f), len > 0 ? right / len : a.right};
}

} // namespace sinkhole::app
