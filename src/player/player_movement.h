#pragma once
/// The runner: the component on the player's character that makes it run along the level's track and
/// lets the player steer it sideways by dragging. The forward motion is the track follower's (`sf`);
/// the runner switches it on at the first press, stops it at the finish line and shifts its sideways
/// offset while a finger is held. It also sets the level's gravity and announces itself to the
/// components that need the player. Runs at execution order -10, before the round controller, so that
/// its own first-press check sees the press before the round starts in the same frame.
#include "flow/game_events.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class TrackFollower;

class PlayerMovement : public Component {
public:
    using PlayerInfoRaise = Event<PlayerMovement&>;
    /// Raised once, on the runner's first frame, with the runner (the argument is `Player`).
    static inline PlayerInfoRaise& DeliverPlayerInfo = game_events::DeliverPlayerInfo;
    /// The runner of the current level: the last one created (no duplicate check).
    static inline Ref<PlayerMovement> Instance;

    /// The follower that carries the character along the track; set in the scene.
    Ref<TrackFollower> sf;
    /// Steering gain: sideways offset change (world units) per unit of pointer delta per second.
    float swipespeed = 0;
    /// Half-width of the steering range in world units; the offset stays within [-Clamp, Clamp].
    float Clamp = 0;
    /// The run has started and the character may be steered.
    bool isMoving = false;
    /// The finish line has been crossed; steering is over for good.
    bool isFinish = false;
    /// Set by the battery finale while it moves the character itself; steering is suspended.
    bool movementDoll = false;
    /// The offset (x sideways, y up) written to the follower by the last steering step.
    Vec2 _Position{0, 0};

    /// Handler of the round-start event: the runner becomes steerable (the follow flag is not touched).
    void RoundStarted();
    /// Handler of the finish event: steering ends and the follower's speed drops to 0.
    void FinishLineCrossed();
    /// Called by the player's growth with each scale step (x and z change; negative when shrinking).
    /// Logs "scale val " and the value.
    void OnScaleChange(float ScaleVal);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    static void Reflect(TypeBuilder<PlayerMovement>& t);
};

} // namespace sinkhole
