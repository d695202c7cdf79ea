#include "app/autopilot.h"

#include <algorithm>
#include <cmath>

#include "flow/hole_manager.h"
#include "pickups/prop_rotation.h"
#include "platform/services/services.h"
#include "platform/render/renderer.h"
#include "platform/track/track.h"
#include "platform/ui/ui.h"
#include "player/player_movement.h"

namespace sinkhole::app {
namespace {
constexpr double kPanelDelay = 1.0;     // seconds a result panel shows before its button is pressed
constexpr double kTapSpacing = 0.5;     // seconds between two taps of the bot
constexpr float kLevelTapHeight = 0.3f; // where on the screen the bot taps and steers, from the bottom

// Steering, in world units and seconds.
constexpr float kLookAhead = 24; // how far up the road the bot looks
constexpr float kSideSpeed = 8;  // the fastest it moves the runner sideways (a brisk swipe)
constexpr float kCandidateStep = 0.25f;
constexpr float kDeadband = 0.04f; // closer than this to its target it keeps the finger still
constexpr float kHazardMargin = 0.35f;
constexpr float kHazardWeight = 60;    // a bomb or a saw on the way outweighs any number of items
constexpr float kShunWeight = 1;       // what `avoid` keeps clear of besides bombs and saws
constexpr float kMoveCost = 0.02f;     // per unit of sideways travel: it stays put when all is equal
constexpr float kFingerMargin = 0.08f; // fraction of the screen width kept free at each edge
// The hole's mouth as the bot judges it, in hole radii: half its width, and how far it reaches in
// front of the hole's middle and behind it.
constexpr float kMouthHalfWidth = 0.95f;
constexpr float kMouthFront = 0.95f;
constexpr float kMouthBack = 1.2f;

// Half widths the bot reads things by (an item's per unit of its scale).
constexpr float kItemSize = 0.5f;
constexpr float kEnemySize = 0.4f;
constexpr float kBombSize = 0.55f;
constexpr float kSawSize = 0.9f;
constexpr float kPickupSize = 0.7f;
constexpr float kPickupWorth = 6; // a magnet pickup counts as this many items

float Weight(float ahead) {
    return 1.0f / (1.0f + std::max(ahead, 0.0f) / 10.0f);
}
} // namespace

Autopilot::Autopilot(World& world, std::string mode)
    : world_(world), collect_(mode != "avoid"), collectible_(InternTag("Collectible")),
      enemy_(InternTag("Enemy")), bomb_(InternTag("Bomb")), saw_(InternTag("Saw")) {}

void Autopilot::Tap(Input& input, Vec2 pixels, double now) {
    input.PointerMove(pixels);
    input.PointerDown(pixels);
    pressedAt_ = pixels;
    releasePending_ = true;
    nextTapAllowed_ = now + kTapSpacing;
}

void Autopilot::Lift(Input& input) {
    if (finger_ == Finger::Down) input.PointerUp(fingerAt_, 0);
    finger_ = Finger::Up;
}

bool Autopilot::HandleRound(Input& input, double now) {
    if (releasePending_) {
        input.PointerUp(pressedAt_, 0);
        releasePending_ = false;
        return true;
    }
    if (world_.sceneLoads() != sceneLoads_) {
        sceneLoads_ = world_.sceneLoads();
        panelSeenAt_ = -1;
        finger_ = Finger::Up; // a load starts with the pointer as the bot left it; nothing is held
    }
    HoleManager* round = HoleManager::Instance.get();
    if (!round) return true;

    GameObject* panel = nullptr;
    for (const Ref<GameObject>& p : {round->Win_Panel, round->Lose_Panel})
        if (GameObject* o = p.get(); o && o->activeInHierarchy()) panel = o;
    if (panel || !round->Roundstarted) {
        if (finger_ != Finger::Up) {
            Lift(input);
            return true;
        }
    }
    if (panel) {
        if (panelSeenAt_ < 0) panelSeenAt_ = now;
        const Ui* ui = world_.Find<Ui>();
        if (now - panelSeenAt_ < kPanelDelay || now < nextTapAllowed_ || !ui) return true;
        if (Button* button = panel->GetComponentInChildren<Button>())
            if (auto point = ui->ClickPoint(button->gameObject().name())) Tap(input, *point, now);
        return true;
    }
    panelSeenAt_ = -1;
    if (!round->Roundstarted) {
        if (now >= nextTapAllowed_) {
            const Vec2 level(static_cast<float>(input.screenWidth()) * 0.5f,
                             static_cast<float>(input.screenHeight()) * kLevelTapHeight);
            Tap(input, level, now);
        }
        return true;
    }
    return false;
}

void Autopilot::Poll(Input& input, double now) {
    // A house advert covers the game: the bot taps it away once it can be closed, like a player.
    if (AdvertisingManager* ads = world_.Find<AdvertisingManager>(); ads && ads->showing()) {
        if (releasePending_) {
            input.PointerUp(pressedAt_, 0);
            releasePending_ = false;
        }
        Lift(input);
        if (ads->closable()) ads->HandleTap();
        return;
    }
    if (HandleRound(input, now)) return;
    PlayerMovement* runner = PlayerMovement::Instance.get();
    if (!runner) {
        Lift(input);
        return;
    }
    Steer(input, *runner);
}

void Autopilot::LookAhead(const PlayerMovement& runner) {
    seen_.clear();
    const TrackFollower* follower = runner.sf.get();
    const Track* track = follower ? follower->track.get() : nullptr;
    if (!track) return;
    const float here = follower->distance;
    const TrackSample base = track->Sample(here);
    const GameObject* self = &runner.gameObject();

    walk_.assign(world_.roots().begin(), world_.roots().end());
    while (!walk_.empty()) {
        const GameObject* o = walk_.back();
        walk_.pop_back();
        // The player's own subtree holds what it is swallowing: no longer on the road.
        if (o == self || !o->activeInHierarchy()) continue;
        const TagId tag = o->tagId();
        const bool hazard = tag == bomb_ || tag == saw_;
        const bool prey = tag == collectible_ || tag == enemy_;
        // A magnet pickup spins on the road untagged: worth a detour for `collect`.
        const PropRotation* pickup = hazard || prey ? nullptr : o->GetComponent<PropRotation>();
        if (pickup && pickup->Used) continue;
        if (!hazard && !prey && !pickup) {
            for (const Transform* child : o->transform().children())
                walk_.push_back(&child->gameObject());
            continue;
        }
        const Vec3 p = o->transform().position();
        const float ahead = glm::dot(p - base.position, base.forward);
        if (ahead < -3 || ahead > kLookAhead) continue;
        const TrackSample there = track->Sample(here + ahead);
        const float side = glm::dot(p - there.position, there.right);
        const float size = pickup                ? kPickupSize
                           : tag == collectible_ ? kItemSize * o->transform().lossyScale().x
                           : tag == enemy_       ? kEnemySize
                           : tag == bomb_        ? kBombSize
                                                 : kSawSize;
        const float worth = pickup ? kPickupWorth : 1.0f;
        seen_.push_back({ahead, side, size, collect_ && !hazard, hazard, worth});
    }
}

float Autopilot::ChooseTarget(const std::vector<Sighting>& seen, float x, float clamp, float holeRadius,
                              float forwardSpeed, float sideSpeed) {
    const float speed = std::max(forwardSpeed, 0.1f);
    // Where the runner is t seconds from now, heading for c at its sideways speed.
    auto at = [&](float c, float t) { return x + std::clamp(c - x, -sideSpeed * t, sideSpeed * t); };
    float best = x, bestScore = -1e30f;
    const int steps = static_cast<int>(std::floor(2 * clamp / kCandidateStep + 0.5f));
    for (int i = -1; i <= steps; ++i) {
        // Candidate -1 is staying where it is; the rest cover the road evenly.
        const float c = i < 0 ? x : -clamp + static_cast<float>(i) * kCandidateStep;
        float score = -kMoveCost * std::fabs(c - x);
        for (const Sighting& s : seen) {
            if (s.wanted) {
                // Swallowed when it meets the front of the hole with its middle over the opening.
                const float t = std::max(s.ahead - holeRadius, 0.0f) / speed;
                if (std::fabs(s.side - at(c, t)) < kMouthHalfWidth * holeRadius + s.radius * 0.5f)
                    score += s.worth * Weight(s.ahead);
                continue;
            }
            // A hazard is dangerous for as long as it runs alongside the hole's mouth, from its front
            // edge to its back edge; the runner sweeps across [at(t0), at(t1)] meanwhile.
            const float t0 = std::max(s.ahead - kMouthFront * holeRadius - s.radius, 0.0f) / speed;
            const float t1 = std::max(s.ahead + kMouthBack * holeRadius + s.radius, 0.0f) / speed;
            const float lo = std::min(at(c, t0), at(c, t1)), hi = std::max(at(c, t0), at(c, t1));
            // Closer is worse, so that when every way comes near it the one that keeps farthest wins.
            const float reach = kMouthHalfWidth * holeRadius + s.radius + kHazardMargin;
            const float closest = s.side < lo ? lo - s.side : s.side > hi ? s.side - hi : 0.0f;
            if (closest < reach)
                score -= (s.deadly ? kHazardWeight : kShunWeight * s.worth) * Weight(s.ahead) *
                         (2 - closest / reach);
        }
        if (score > bestScore + 1e-4f) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

void Autopilot::Steer(Input& input, PlayerMovement& runner) {
    TrackFollower* follower = runner.sf.get();
    if (!follower || runner.isFinish || !runner.isMoving || runner.movementDoll || runner.swipespeed <= 0) {
        Lift(input);
        return;
    }
    const float width = static_cast<float>(input.screenWidth());
    const Vec2 home(width * 0.5f, static_cast<float>(input.screenHeight()) * kLevelTapHeight);

    LookAhead(runner);
    float holeRadius = 1;
    if (const HoleOpening* hole = runner.gameObject().GetComponentInChildren<HoleOpening>())
        holeRadius = hole->radius * hole->transform().lossyScale().x;
    const float x = follower->motionOffset.x;
    const float forwardSpeed = follower->follow ? follower->followSpeed : 0;
    const float target = ChooseTarget(seen_, x, runner.Clamp, holeRadius, forwardSpeed, kSideSpeed);
    const float error = target - x;

    switch (finger_) {
    case Finger::Up:
        // Put the finger down where it will not jump: move first, press on the next frame.
        if (std::fabs(error) <= kDeadband) return;
        fingerAt_ = home;
        input.PointerMove(fingerAt_);
        finger_ = Finger::Placed;
        return;
    case Finger::Placed:
        input.PointerDown(fingerAt_);
        finger_ = Finger::Down;
        return;
    case Finger::Down:
        break;
    }
    if (std::fabs(error) <= kDeadband) return; // holding still keeps the runner where it is
    // Each physics step moves the runner by the pointer's movement of its frame, in axis units
    // (pixels of the reference width times the sensitivity) times the step and the steering gain.
    const InputSettings& settings = input.settings();
    const float step = world_.time.fixedDeltaTime;
    const float unitsPerPixel =
        settings.axisReferenceWidth / width * settings.axisSensitivity * step * runner.swipespeed;
    const float move = std::clamp(error, -kSideSpeed * step, kSideSpeed * step) / unitsPerPixel;
    const float next = fingerAt_.x + move;
    if (next < width * kFingerMargin || next > width * (1 - kFingerMargin)) {
        Lift(input); // out of room: lift and put the finger down again in the middle
        return;
    }
    fingerAt_.x = next;
    input.PointerMove(fingerAt_);
}

} // namespace sinkhole::app
