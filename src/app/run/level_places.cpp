/*
 * Records distances along the runner's track and camera poses as plain values keyed by object
 * path, then writes them onto the objects a reload has built. Paths serve as keys because pointers
 * into the old level would not outlive it. The runner's own follower heads the list, and its entry
 * alone decides whether anything is put back.
 */
#include "app/run/level_places.h"

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/track/track.h"
#include "player/player_movement.h"

namespace sinkhole::app {
namespace {

// Walks up the parents, prepending each name: "Cam" under "Rig" gives "Rig/Cam". Siblings with
// equal names share a path and are not told apart.
std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

template <class T> std::vector<T*> AllOf(World& world) {
    return world.FindObjectsOfType<T>(/*includeInactive=*/true);
}

} // namespace

TrackPlaces TakeTrackPlaces(World& world) {
    TrackPlaces places;
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    const TrackFollower* main = runner ? runner->sf.get() : nullptr;
    const Track* track = main ? main->track.get() : nullptr;
    if (!track) return places;
    // Must stay the first entry: PutTrackPlacesBack reads the runner's path and distance from
    // `front()`.
    places.followers.push_back({PathOf(main->gameObject()), main->distance});
    for (TrackFollower* f : AllOf<TrackFollower>(world))
        if (f != main && f->track.get() == track)
            places.followers.push_back({PathOf(f->gameObject()), f->distance});
    auto pose = [&](const Component* c) {
        const Transform& t = c->transform();
        places.cameras.push_back({PathOf(c->gameObject()), t.position(), t.rotation()});
    };
    for (Camera* c : AllOf<Camera>(world))
        pose(c);
    for (VirtualCamera* c : AllOf<VirtualCamera>(world))
        pose(c);
    return places;
}

bool PutTrackPlacesBack(World& world, const TrackPlaces& places) {
    // Empty means no runner was on a track when the places were taken; it also guards `front()`
    // below.
    if (places.followers.empty()) return false;
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    TrackFollower* main = runner ? runner->sf.get() : nullptr;
    const Track* track = main ? main->track.get() : nullptr;
    // The runner's place decides: a track cut shorter than that starts the level as the scene says.
    if (!track || PathOf(main->gameObject()) != places.followers.front().path ||
        track->length() < places.followers.front().distance)
        return false;
    // Nothing has been written up to here, so a refusal leaves the level untouched: a runner kept
    // at 95 on a track now 80 long returns false above, while a length of exactly 95 passes.
    const std::vector<TrackFollower*> followers = AllOf<TrackFollower>(world);
    for (const TrackPlaces::Follower& kept : places.followers)
        for (TrackFollower* f : followers)
            if (f->track.get() == track && PathOf(f->gameObject()) == kept.path) {
                // Not started yet: its start places it at `distance` when no start percent overrides.
                f->startPercent = 0;
                f->distance = kept.distance;
            }
    std::vector<Component*> cameras;
    for (Camera* c : AllOf<Camera>(world))
        cameras.push_back(c);
    for (VirtualCamera* c : AllOf<VirtualCamera>(world))
        cameras.push_back(c);
    // A kept path with no match is skipped, so a camera removed or renamed by the edit does no
    // harm, and a new one keeps its scene pose.
    for (const TrackPlaces::Pose& kept : places.cameras)
        for (Component* c : cameras)
            if (PathOf(c->gameObject()) == kept.path)
                c->transform().SetPositionAndRotation(kept.position, kept.rotation);
    return true;
}

} // namespace sinkhole::app
