#pragma once
/// Where things stood along the level's track, kept across a reload of the level so that an edit
/// does not send the player back to the start: the runner and every follower on the runner's track
/// (the camera anchor among them), and the cameras.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole {
class World;
}

namespace sinkhole::app {

struct TrackPlaces {
    struct Follower {
        std::string path; ///< object names from the root, joined by '/'
        float distance = 0;
    };
    struct Pose {
        std::string path;
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<Follower> followers;
    std::vector<Pose> cameras;
};

/// The places of the running level; empty when it has no runner on a track.
TrackPlaces TakeTrackPlaces(World& world);

/// Right after the reloaded level was built, before its first frame: puts each follower found at the
/// same path back at its distance, and the cameras at their poses, when the new track is still that
/// long. Returns false (and moves nothing) when the track no longer reaches the runner's place.
bool PutTrackPlacesBack(World& world, const TrackPlaces& places);

} // namespace sinkhole::app
