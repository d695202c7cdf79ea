#pragma once
/// Keeps a second track follower (a camera rig on its own track) in step with a main one, normally
/// the player's: it copies the follow flag and the follow speed every frame, not the position.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class TrackFollower;

class CamSplinefollow : public Component {
public:
    /// The follower to copy; set in the scene.
    Ref<TrackFollower> mainsplinefollow;
    /// The follower on this component's own object; replaced on the first frame.
    Ref<TrackFollower> currentsplinefollow;

    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<CamSplinefollow>& t);
};

} // namespace sinkhole
