/*
 * Turns the runner's distance along its track into a bar fill. Start measures the finish distance
 * once and LateUpdate divides by it, so when no track can be reached at Start the bar keeps its
 * initial fill.
 */
#include "player/road_progress.h"

#include <algorithm>

#include "platform/track/track.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"

namespace sinkhole {

namespace {
const Track* RunnerTrack() {
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    const TrackFollower* follower = runner ? runner->sf.get() : nullptr;
    return follower ? follower->track.get() : nullptr;
}
} // namespace

void RoadProgress::Reflect(TypeBuilder<RoadProgress>& t) {
    t.Name("RoadProgress")
        .Field("Fill", &RoadProgress::Fill)
        .Required()
        .Field("Finish", &RoadProgress::Finish);
}

void RoadProgress::Start() {
    const Track* track = RunnerTrack();
    if (!track) return;
    finishDistance_ = Finish ? track->NearestDistance(Finish->position()) : track->length();
}

void RoadProgress::LateUpdate() {
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    const TrackFollower* follower = runner ? runner->sf.get() : nullptr;
    // Zero means that Start found no track, and it would also be the divisor below.
    if (!follower || finishDistance_ <= 0) return;
    // With the finish at 80, a runner at 20 gives 0.25 and one at 100 is held at 1.
    Fill->fillAmount = std::clamp(follower->distance / finishDistance_, 0.0f, 1.0f);
}

} // namespace sinkhole
