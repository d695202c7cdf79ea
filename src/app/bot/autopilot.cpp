#include "app/bot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/camera.h"
#include "platform/services/services.h"
#include "platform/track/track.h"
#include "platform/ui/components.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {
constexpr double kPanelDelay = 1.0;     // seconds a result panel shows before its button is pressed
constexpr double kTapSpacing = 0.5;     // seconds between two taps of the bot
constexpr double kDuelTapSpacing = 0.4; // a brisk tapper; taps while the robots are busy do not count
constexpr double kShotSpacing = 0.3;    // seconds between two presses of a shoot control
constexpr float kLevelTapHeight = 0.3f; // where on the screen the bot taps and steers, from the bottom

// Steering, in world units and seconds.
constexpr float kLookAhead = 24; // how far up the road the bot looks
constexpr float kBehind = -3;    // and how far behind the player
// The bot walks the scene for the things on the road every `kLooksPerWalk` choices (0.42 s of game
// time) and between two walks reads only what lay this much further than it looks: more than the road
// (13 units a second at most in the shipped levels) and anything coming down it travel meanwhile.
constexpr int kLooksPerWalk = 7;
constexpr float kWatchSlack = 8;
constexpr float kSideSpeed = 8; // the fastest it moves the runner sideways (a brisk swipe)
constexpr int kChoiceSteps = 3; // physics steps of game time that one choice of where to head holds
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

Autopilot::Autopilot(World& world, std::string mode, uint64_t seed)
    : world_(world), collect_(mode != "avoid"), sight_(kLooksPerWalk) {
    if (mode == "rough") rough_.emplace(seed);
}

void Autopilot::Tap(Input& input, Vec2 pixels, double now, double spacing) {
    input.PointerMove(pixels);
    input.PointerDown(pixels);
    pressedAt_ = pixels;
    releasePending_ = true;
    nextTapAllowed_ = now + spacing;
}

Vec2 Autopilot::LevelPoint(const Input& input) {
    return {static_cast<float>(input.screenWidth()) * 0.5f,
            static_cast<float>(input.screenHeight()) * kLevelTapHeight};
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
        if (rough_) rough_->Forget();
    }
    const game_view::Level level = game_view::ReadLevel(world_);
    if (!level.present) return true;

    const bool panel = level.panelUp();
    if ((panel || !level.roundStarted || level.finished || level.duelAwaitsTap) && finger_ != Finger::Up) {
        Lift(input);
        return true;
    }
    if (panel) {
        if (panelSeenAt_ < 0) panelSeenAt_ = now;
        const Ui* ui = world_.Find<Ui>();
        if (now - panelSeenAt_ < kPanelDelay || now < nextTapAllowed_ || !ui || !level.panelButton)
            return true;
        if (auto point = ui->ClickPoint(level.panelButton->gameObject().name()))
            Tap(input, *point, now, kTapSpacing);
        return true;
    }
    panelSeenAt_ = -1;
    if (level.finished || level.duelAwaitsTap || level.bossFightOn) {
        PlayFinale(input, level, now);
        return true;
    }
    if (!level.roundStarted) {
        if (now >= nextTapAllowed_) Tap(input, LevelPoint(input), now, kTapSpacing);
        return true;
    }
    return false;
}

void Autopilot::PlayFinale(Input& input, const game_view::Level& level, double now) {
    if (now < nextTapAllowed_) return;
    if (level.duelAwaitsTap) {
        Tap(input, LevelPoint(input), now, kDuelTapSpacing);
        return;
    }
    if (!level.bossFightOn) return;
    const Ui* ui = world_.Find<Ui>();
    if (!ui) return;
    if (auto point = ui->ClickPoint(level.shootControls.front()->gameObject().name()))
        Tap(input, *point, now, kShotSpacing);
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
    const std::optional<game_view::Runner> runner = game_view::ReadRunner(world_);
    if (!runner) {
        Lift(input);
        return;
    }
    Steer(input, *runner, now);
}

Autopilot::Screen Autopilot::ReadScreen(const Input& input) const {
    Screen screen;
    const Camera* camera = Camera::main(world_);
    if (!camera || input.screenHeight() <= 0) return screen;
    const float aspect = static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight());
    screen.viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    screen.present = true;
    return screen;
}

namespace {
bool OnScreen(const Mat4& viewProjection, Vec3 position) {
    const glm::vec4 clip = viewProjection * glm::vec4(position, 1);
    return clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w &&
           std::fabs(clip.z) <= clip.w;
}
} // namespace

void Autopilot::LookAhead(const game_view::Runner& runner, const Input& input) {
    seen_.clear();
    if (!runner.track) return;
    const Track& track = *runner.track;
    const float here = runner.distance;
    const TrackFrame base = track.Frame(here);
    // Between two walks of the scene the bot reads only what was near enough to come into view.
    const game_view::Sight::Window watched{base.position, base.forward, kBehind - kWatchSlack,
                                           kLookAhead + kWatchSlack};
    sight_.Look(world_, runner.self, watched, things_);
    places_.Use(track);
    // A person knows only what the screen shows; without a camera there is nothing to see.
    const Screen screen = rough_ ? ReadScreen(input) : Screen{};
    using Kind = game_view::Thing::Kind;
    for (const game_view::Thing& thing : things_) {
        const float ahead = glm::dot(thing.position - base.position, base.forward);
        if (ahead < kBehind || ahead > kLookAhead) continue;
        if (rough_ && !(screen.present && OnScreen(screen.viewProjection, thing.position))) continue;
        // Its place across the road, found on the track once while it stands where it stands.
        const float side = places_.At(thing.position, here + ahead).side;
        const bool hazard = thing.kind == Kind::Bomb || thing.kind == Kind::Saw;
        const float size = thing.kind == Kind::MagnetPickup ? kPickupSize
                           : thing.kind == Kind::Item       ? kItemSize * thing.scale
                           : thing.kind == Kind::Enemy      ? kEnemySize
                           : thing.kind == Kind::Bomb       ? kBombSize
                                                            : kSawSize;
        const float worth = thing.kind == Kind::MagnetPickup ? kPickupWorth : 1.0f;
        seen_.push_back({ahead, side, size, collect_ && !hazard, hazard, worth});
    }
}

namespace {
// The first index in [from, to) where `holds` turns true, for a test that stays true once it is.
template <class Test> int FirstTrue(int from, int to, Test&& holds) {
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (holds(mid))
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

} // namespace

void Autopilot::TimeSightings(std::vector<Sighting>& seen, float holeRadius, float forwardSpeed) {
    const float speed = std::max(forwardSpeed, 0.1f);
    for (Sighting& s : seen) {
        if (s.wanted) {
            // Swallowed when it meets the front of the hole with its middle over the opening.
            s.meetTime = std::max(s.ahead - holeRadius, 0.0f) / speed;
            s.reach = kMouthHalfWidth * holeRadius + s.radius * 0.5f;
            s.weight = s.worth * Weight(s.ahead);
            continue;
        }
        // A hazard is dangerous for as long as it runs alongside the hole's mouth, from its front
        // edge to its back edge.
        s.passFrom = std::max(s.ahead - kMouthFront * holeRadius - s.radius, 0.0f) / speed;
        s.passTo = std::max(s.ahead + kMouthBack * holeRadius + s.radius, 0.0f) / speed;
        s.reach = kMouthHalfWidth * holeRadius + s.radius + kHazardMargin;
        s.weight = (s.deadly ? kHazardWeight : kShunWeight * s.worth) * Weight(s.ahead);
    }
}

float Autopilot::ChooseTarget(std::vector<Sighting>& seen, float x, float clamp, float holeRadius,
                              float forwardSpeed, float sideSpeed) {
    TimeSightings(seen, holeRadius, forwardSpeed);
    // Where the runner is t seconds from now, heading for c at its sideways speed.
    auto at = [&](float c, float t) { return x + std::clamp(c - x, -sideSpeed * t, sideSpeed * t); };
    // Candidate -1 is staying where it is; the rest cover the road evenly. Each one's score sits at
    // its index + 1 and sums what it gains and loses in the order of the sightings.
    const int steps = static_cast<int>(std::floor(2 * clamp / kCandidateStep + 0.5f));
    const auto place = [&](int i) { return i < 0 ? x : -clamp + static_cast<float>(i) * kCandidateStep; };
    scores_.resize(static_cast<size_t>(steps) + 2);
    for (int i = -1; i <= steps; ++i)
        scores_[i + 1] = -kMoveCost * std::fabs(place(i) - x);
    for (const Sighting& s : seen) {
        if (s.wanted) {
            // It is taken where |side - at| < reach. `at` grows with the candidate's place, so the
            // places across the road that take it are one run of them, found by halving.
            const auto gap = [&](int i) { return s.side - at(place(i), s.meetTime); };
            if (std::fabs(gap(-1)) < s.reach) scores_[0] += s.weight;
            const int first = FirstTrue(0, steps + 1, [&](int i) { return gap(i) < s.reach; });
            const int end = FirstTrue(first, steps + 1, [&](int i) { return !(gap(i) > -s.reach); });
            for (int i = first; i < end; ++i)
                scores_[i + 1] += s.weight;
            continue;
        }
        // The runner sweeps across [lo, hi] = [at(passFrom), at(passTo)] (in either order) while the
        // hazard passes; it comes within reach where lo - side < reach and side - hi < reach. Both
        // ends grow with the candidate's place: again one run of places, found by halving.
        const auto sweep = [&](int i) {
            const float a = at(place(i), s.passFrom), b = at(place(i), s.passTo);
            return std::pair{std::min(a, b), std::max(a, b)};
        };
        const auto penalise = [&](int i) {
            const auto [lo, hi] = sweep(i);
            // Closer is worse, so that when every way comes near it the one that keeps farthest wins.
            const float closest = s.side < lo ? lo - s.side : s.side > hi ? s.side - hi : 0.0f;
            if (closest < s.reach) scores_[i + 1] -= s.weight * (2 - closest / s.reach);
        };
        penalise(-1);
        const int first = FirstTrue(0, steps + 1, [&](int i) { return s.side - sweep(i).second < s.reach; });
        const int end =
            FirstTrue(first, steps + 1, [&](int i) { return !(sweep(i).first - s.side < s.reach); });
        for (int i = first; i < end; ++i)
            penalise(i);
    }
    float best = x, bestScore = -1e30f;
    for (int i = -1; i <= steps; ++i)
        if (scores_[i + 1] > bestScore + 1e-4f) {
            bestScore = scores_[i + 1];
            best = place(i);
        }
    return best;
}

std::optional<float> Autopilot::Heading(const Input& input, const game_view::Runner& runner, double now) {
    const float x = runner.offset;
    // The runner moves sideways only in physics steps, and a choice holds for `kChoiceSteps` of them
    // (60 ms of game time, about seven frames headless, far quicker than a player reacts); each frame
    // still steers towards it from where the runner is.
    const double choiceLength = world_.time.fixedDeltaTime * kChoiceSteps;
    const int64_t period =
        choiceLength > 0 ? static_cast<int64_t>(std::floor(world_.time.time / choiceLength)) : chosenIn_ + 1;
    if (period != chosenIn_ || world_.sceneLoads() != chosenInLoad_) {
        LookAhead(runner, input);
        target_ = ChooseTarget(seen_, x, runner.clamp, game_view::ReadHoleRadius(runner), runner.forwardSpeed,
                               kSideSpeed);
        chosenIn_ = period;
        chosenInLoad_ = world_.sceneLoads();
        if (rough_) rough_->Chose(now, target_);
    }
    if (!rough_) return target_;
    const std::optional<float> hand = rough_->Aim(now, x);
    if (!hand) return std::nullopt;
    return std::clamp(*hand, -runner.clamp, runner.clamp);
}

void Autopilot::Steer(Input& input, const game_view::Runner& runner, double now) {
    if (!runner.steerable || runner.swipeSpeed <= 0) {
        Lift(input);
        return;
    }
    const float width = static_cast<float>(input.screenWidth());
    const Vec2 home = LevelPoint(input);
    const float x = runner.offset;
    const std::optional<float> aim = Heading(input, runner, now);
    if (!aim) return; // nothing seen long enough ago to act on: the finger stays as it is
    const float error = *aim - x;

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
        settings.axisReferenceWidth / width * settings.axisSensitivity * step * runner.swipeSpeed;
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
