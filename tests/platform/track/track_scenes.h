#pragma once
// Track scenes shared by the track tests and the track benchmark, so both measure the same thing.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/track/track.h"

namespace sinkhole::test {

/// Points of a road that runs along +z and swings left and right: `count` points `spacing` apart in z,
/// x = amplitude * sin(z / wavelength). Uneven spacing in x makes the point spacing along the road
/// uneven too, which is what arc-length parameterisation has to hide.
inline std::vector<Vec3> SerpentinePoints(int count, float spacing = 10, float amplitude = 8,
                                          float wavelength = 15) {
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        const float z = static_cast<float>(i) * spacing;
        points.emplace_back(amplitude * std::sin(z / wavelength), 0, z);
    }
    return points;
}

inline Track& MakeTrack(World& world, std::vector<Vec3> points, const std::string& name = "Track") {
    Track& t = world.CreateObject(name).AddComponent<Track>();
    t.points = std::move(points);
    return t;
}

inline TrackFollower& MakeFollower(World& world, Track& track, float speed,
                                   const std::string& name = "Runner") {
    TrackFollower& f = world.CreateObject(name).AddComponent<TrackFollower>();
    f.track = track;
    f.followSpeed = speed;
    return f;
}

} // namespace sinkhole::test
