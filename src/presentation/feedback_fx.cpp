/*
 * Turns game events into short tweened effects on a label, an overlay image, the view and the
 * health bars. The handlers subscribed in OnEnable do the work: gains are summed in ItemGathered
 * and written out by LateUpdate, while the others start their tween at once. A repeated effect
 * first kills the tween it left running, through the handle kept for it. Shakes and punches keep
 * that handle in moved_, next to the resting value they start from.
 */
#include "presentation/feedback_fx.h"

#include <charconv>
#include <cmath>

#include "flow/feedback_events.h"
#include "flow/game_events.h"
#include "platform/core/world.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
// The shake is a punch that swings from side to side: it draws no random numbers, so the game's
// seeded draws (and so its outcomes) are the same with the feedback as without it.
constexpr int kShakeVibrato = 14;
constexpr float kShakeElasticity = 0.8f;
constexpr int kPunchVibrato = 8;
constexpr float kPunchElasticity = 0.6f;
} // namespace

void FeedbackFx::Reflect(TypeBuilder<FeedbackFx>& t) {
    t.Name("FeedbackFx")
        .Field("GainAnchor", &FeedbackFx::GainAnchor)
        .Field("GainLabel", &FeedbackFx::GainLabel)
        .Field("GainOffset", &FeedbackFx::GainOffset)
        .Field("GainRise", &FeedbackFx::GainRise)
        .Field("GainSeconds", &FeedbackFx::GainSeconds)
        .Field("GainGatherSeconds", &FeedbackFx::GainGatherSeconds)
        .Field("Flash", &FeedbackFx::Flash)
        .Field("AddFlash", &FeedbackFx::AddFlash)
        .Field("TakeFlash", &FeedbackFx::TakeFlash)
        .Field("FlashSeconds", &FeedbackFx::FlashSeconds)
        .Field("ShakeTarget", &FeedbackFx::ShakeTarget)
        .Field("ShakeSeconds", &FeedbackFx::ShakeSeconds)
        .Field("ShakeStrength", &FeedbackFx::ShakeStrength)
        .Field("BossBar", &FeedbackFx::BossBar)
        .Field("PunchShare", &FeedbackFx::PunchShare)
        .Field("PunchSeconds", &FeedbackFx::PunchSeconds);
}

void FeedbackFx::OnEnable() {
    feedback_events::OnItemGathered.Subscribe(this, &FeedbackFx::ItemGathered);
    feedback_events::OnGatePassed.Subscribe(this, &FeedbackFx::GatePassed);
    game_events::Bombevent.Subscribe(this, &FeedbackFx::BombSwallowed);
    feedback_events::OnSawHit.Subscribe(this, &FeedbackFx::SawHit);
    feedback_events::OnDuelBeat.Subscribe(this, &FeedbackFx::DuelBeat);
    game_events::OnShotHit.Subscribe(this, &FeedbackFx::BossHit);
}

void FeedbackFx::OnDisable() {
    feedback_events::OnItemGathered.Unsubscribe(this, &FeedbackFx::ItemGathered);
    feedback_events::OnGatePassed.Unsubscribe(this, &FeedbackFx::GatePassed);
    game_events::Bombevent.Unsubscribe(this, &FeedbackFx::BombSwallowed);
    feedback_events::OnSawHit.Unsubscribe(this, &FeedbackFx::SawHit);
    feedback_events::OnDuelBeat.Unsubscribe(this, &FeedbackFx::DuelBeat);
    game_events::OnShotHit.Unsubscribe(this, &FeedbackFx::BossHit);
}

// The window is measured from the start of the label and does not slide. With GainGatherSeconds at
// 0.3, items at 0, 0.2 and 0.4 seconds give one label for the first two and a new sum for the
// third. The far negative initial gainStartedAt_ makes the very first item open a label.
void FeedbackFx::ItemGathered(float points) {
    const double now = world().time.unscaledTime;
    if (now - gainStartedAt_ > GainGatherSeconds) {
        gained_ = 0;
        gainStartedAt_ = now;
        ShowGain();
    }
    gained_ += points;
    gainChanged_ = true;
}

// The label's text is written once a frame, however many things went down in it.
void FeedbackFx::LateUpdate() {
    if (!gainChanged_) return;
    gainChanged_ = false;
    Text* label = GainLabel.get();
    if (!label) return;
    // The plus sign takes the first character and the number is written behind it. The fraction is
    // cut off, so a sum of 2.7 shows as "+2", while gained_ itself keeps the fraction for later
    // items.
    char text[16] = "+";
    const auto whole = static_cast<long long>(std::trunc(gained_));
    const auto end = std::to_chars(text + 1, text + sizeof text - 1, whole).ptr;
    label->SetText(std::string_view(text, static_cast<size_t>(end - text)));
}

void FeedbackFx::ShowGain() {
    Text* label = GainLabel.get();
    if (!label) return;
    Transform& t = label->transform();
    // This has to come before the rise tween, whose end height is computed from the current
    // position. Without an anchor the label starts from wherever it stands.
    if (const Transform* anchor = GainAnchor.get()) t.SetPosition(anchor->position() + GainOffset);
    label->gameObject().SetActive(true);
    label->color.a = 1;
    // A fade left running would keep lowering the alpha just set to 1, and its completion would
    // hide the label in the middle of the new moment.
    gainRise_.Kill();
    gainFade_.Kill();
    Tweens& tweens = world().Get<Tweens>();
    gainRise_ = TweenPositionY(tweens, t, t.position().y + GainRise, GainSeconds).SetTarget(*this);
    // The callbacks run in later frames, so they capture a Ref and test it on each call instead of
    // holding the raw pointer to a label that may be gone by then.
    Ref<Text> faded = GainLabel;
    gainFade_ = tweens
                    .To<float>([faded] { return faded ? faded->color.a : 0.0f; },
                               [faded](float a) {
                                   if (faded) faded->color.a = a;
                               },
                               0.0f, GainSeconds)
                    .SetEase(Ease::InQuad)
                    .OnComplete([faded] {
                        if (faded) faded->gameObject().SetActive(false);
                    })
                    .SetTarget(*this);
}

void FeedbackFx::GatePassed(float points, Transform&) {
    Image* image = Flash.get();
    if (!image) return;
    // Killed first so that the end of an earlier flash cannot switch the image off during this
    // one.
    flash_.Kill();
    image->gameObject().SetActive(true);
    // Zero points count as adding. Assigning the whole colour also brings back the alpha that the
    // last flash faded away.
    image->color = points < 0 ? TakeFlash : AddFlash;
    Ref<Image> flash = Flash;
    flash_ = world()
                 .Get<Tweens>()
                 .To<float>([flash] { return flash ? flash->color.a : 0.0f; },
                            [flash](float a) {
                                if (flash) flash->color.a = a;
                            },
                            0.0f, FlashSeconds)
                 .OnComplete([flash] {
                     if (flash) flash->gameObject().SetActive(false);
                 })
                 .SetTarget(*this);
}

void FeedbackFx::BombSwallowed() {
    Shake();
}

void FeedbackFx::SawHit() {
    Shake();
}

void FeedbackFx::DuelBeat(int, Transform& bar) {
    Punch(bar);
}

void FeedbackFx::BossHit(Transform&) {
    // The transform that was hit is ignored: the bar to punch comes from the scene, and without
    // one the hit shows nothing here.
    if (Transform* bar = BossBar.get()) Punch(*bar);
}

// Finds the entry of a transform by identity, or adds one. The rest argument counts only on the
// first call for a transform; later callers may pass a value read in mid-tween, and it is ignored.
// Shake stores a position and Punch a scale in the same field, so a transform may serve only one
// of them. The returned reference is valid until the next entry is added, as the vector may then
// reallocate.
FeedbackFx::Moved& FeedbackFx::MovedOf(Transform& target, Vec3 rest) {
    for (Moved& m : moved_)
        if (m.target.get() == &target) return m;
    moved_.push_back({Ref<Transform>(&target), rest, {}});
    return moved_.back();
}

void FeedbackFx::Shake() {
    Transform* target = ShakeTarget.get();
    if (!target) return;
    Moved& m = MovedOf(*target, target->localPosition());
    m.tween.Kill();
    // Going back to rest before the new punch keeps shakes in quick succession from adding up and
    // drifting the view away.
    target->SetLocalPosition(m.rest);
    // The height moves half as far as the side: a strength of 0.5 gives a punch of (0.5, 0.25, 0).
    m.tween = PunchPosition(world().Get<Tweens>(), *target, Vec3(ShakeStrength, ShakeStrength * 0.5f, 0),
                            ShakeSeconds, kShakeVibrato, kShakeElasticity)
                  .SetTarget(*this);
}

void FeedbackFx::Punch(Transform& bar) {
    Moved& m = MovedOf(bar, bar.localScale());
    m.tween.Kill();
    bar.SetLocalScale(m.rest);
    // With a share of 0.25, a bar resting at scale (2, 1, 1) is punched by (0.5, 0.25, 0); its
    // depth stays as it is.
    m.tween = PunchScale(world().Get<Tweens>(), bar, Vec3(m.rest.x * PunchShare, m.rest.y * PunchShare, 0),
                         PunchSeconds, kPunchVibrato, kPunchElasticity)
                  .SetTarget(*this);
}

} // namespace sinkhole
