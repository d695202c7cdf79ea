#pragma once
// Helpers shared by the track and its followers. Private to the track module.
#include <algorithm>
#include <cmath>

#include "platform/track/curve.h"
#include "platform/track/track.h"

namespace sinkhole::track_detail {

/// Clamps to [0, length] on an open curve and wraps into [0, length) on a closed one.
inline float ClampOn(const ArcLengthCurve& c, float distance) {
    const float len = c.length();
    if (!(len > 0)) return 0;
    if (!std::isfinite(distance)) return 0;
    if (!c.closed()) return std::clamp(distance, 0.0f, len);
    float d = std::fmod(distance, len);
    if (d < 0) d += len;
    return d >= len ? 0.0f : d;
}

inline TrackSample ToSample(const CurveFrame& f) {
    TrackSample s;
    s.position = f.position;
    s.forward = f.forward;
    s.right = f.right;
    s.up = f.up;
    s.rotation = glm::normalize(glm::quat_cast(glm::mat3(f.right, f.up, f.forward)));
    return s;
}

} // namespace sinkhole::track_detail
