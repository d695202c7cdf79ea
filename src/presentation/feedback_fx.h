#pragma once
/// What the player sees of their own actions besides the game's rules: a floating "+N" where things go
/// down the hole (the things of one moment on one label), a flash of the screen in a gate's colour (blue
/// when it adds, red when it takes), a short shake of the run's view on a bomb and on a saw, and a punch
/// of the health bar that a beat of the duel or a hit on the boss lowers. It hears the game's
/// announcements and changes nothing the rules read.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace sinkhole {

class Image;
class Text;

class FeedbackFx : public Component {
public:
    /// Where gathered things go down (the player); the "+N" label starts at its position plus
    /// `GainOffset` (world units) and rises by `GainRise` while it fades, over `GainSeconds`.
    Ref<Transform> GainAnchor;
    /// A world-space label, hidden between moments.
    Ref<Text> GainLabel;
    Vec3 GainOffset{0, 2.2f, 1};
    float GainRise = 1.6f;
    float GainSeconds = 0.8f;
    /// Things gathered within this many seconds (unscaled) of a label's start add up on that label.
    float GainGatherSeconds = 0.3f;

    /// A screen-wide image that does not take the pointer, inactive but for its flash.
    Ref<Image> Flash;
    Color AddFlash{0.2f, 0.55f, 1, 0.35f};
    Color TakeFlash{1, 0.2f, 0.15f, 0.4f};
    float FlashSeconds = 0.35f;

    /// Moved about its resting place to shake the view (the run camera's look point).
    Ref<Transform> ShakeTarget;
    float ShakeSeconds = 0.35f;
    float ShakeStrength = 0.5f;

    /// The boss's health bar, punched on every hit on the boss (a boss level sets it).
    Ref<Transform> BossBar;
    /// The punch grows a bar's x and y scale by this share of its resting scale.
    float PunchShare = 0.25f;
    float PunchSeconds = 0.3f;

    void ItemGathered(float points);
    void GatePassed(float points, Transform& gate);
    void BombSwallowed();
    void SawHit();
    void DuelBeat(int beat, Transform& bar);
    void BossHit(Transform& hit);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<FeedbackFx>& t);

private:
    /// A transform moved by a tween of ours, with the value it rests at: a new punch or shake starts
    /// from rest, never from where an unfinished one left it.
    struct Moved {
        Ref<Transform> target;
        Vec3 rest{0};
        Tween tween;
    };
    Moved& MovedOf(Transform& target, Vec3 rest);
    void Shake();
    void Punch(Transform& bar);
    void ShowGain();

    float gained_ = 0;
    double gainStartedAt_ = -1e9;
    bool gainChanged_ = false;
    Tween gainRise_, gainFade_, flash_;
    std::vector<Moved> moved_;
};

} // namespace sinkhole
