#include "player/cam_spline_follow.h"

#include "platform/track/track.h"

namespace sinkhole {

void CamSplinefollow::Reflect(TypeBuilder<CamSplinefollow>& t) {
    // Before every track follower (-100), so a stop or a new speed of the main follower reaches this
    // one in the same frame.
    t.Name("CamSplinefollow")
        .Order(-110)
        .Field("mainsplinefollow", &CamSplinefollow::mainsplinefollow)
        .Required()
        .Field("currentsplinefollow", &CamSplinefollow::currentsplinefollow);
}

void CamSplinefollow::Start() {
    currentsplinefollow = Ref<TrackFollower>(gameObject().GetComponent<TrackFollower>());
}

void CamSplinefollow::Update() {
    const TrackFollower& main = *mainsplinefollow;
    TrackFollower& current = *currentsplinefollow;
    current.follow = main.follow;
    current.followSpeed = main.followSpeed;
}

} // namespace sinkhole
