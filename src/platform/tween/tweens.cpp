// The per-world module and the tweens it makes.
#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/tween/engine.h"

namespace sinkhole {

using tween_detail::Engine;
using tween_detail::Kind;

Tweens::Tweens(World& world) : world_(world), engine_(std::make_unique<Engine>(world)) {}
// Defaulted here, where Engine is a complete type, because the unique_ptr needs its full
// definition to delete it.
Tweens::~Tweens() = default;

// The type_identity wrappers keep T from being deduced from the two functions, so it comes from
// the end value alone and callers can pass plain lambdas.
template <TweenValue T>
Tween Tweens::To(std::type_identity_t<std::function<T()>> get,
                 std::type_identity_t<std::function<void(T)>> set, T end, float duration) {
    auto driver = std::make_unique<tween_detail::ValueDriver<T>>(std::move(get), std::move(set), end);
    return engine_->HandleOf(engine_->Create(Kind::Value, duration, std::move(driver), Ease::OutQuad));
}

// The template body lives in this source file, so a new value type needs its own line here or
// callers elsewhere fail to link.
template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tweens::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float);
template Tween Tweens::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float);
template Tween Tweens::To<Quat>(std::function<Quat()>, std::function<void(Quat)>, Quat, float);
template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

// Starts with zero duration and no driver; the Append, Join and Insert calls fill it afterwards.
Sequence Tweens::NewSequence() {
    return engine_->SequenceOf(engine_->Create(Kind::Sequence, 0, nullptr, Ease::Linear));
}

// The function takes the step-complete slot, so a caller may still set OnComplete on the result,
// but setting OnStepComplete would replace it.
Tween Tweens::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    Tween t = engine_->HandleOf(engine_->Create(Kind::Interval, seconds, nullptr, Ease::Linear));
    return t.OnStepComplete(std::move(fn)).SetUpdate(ignoreTimeScale);
}

// Builds offsets that swing to alternate sides and shrink. With 5 segments and elasticity 0.5 they
// are 1, -0.4, 0.6, -0.2 and 0 times the punch.
Tween Tweens::Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                    int vibrato, float elasticity) {
    const int n = tween_detail::SegmentCount(vibrato, duration);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<Vec3> offsets(static_cast<size_t>(n), Vec3(0));
    // Stops one short so that the last offset stays zero and the motion ends without displacement.
    // A single segment therefore gives no swing.
    for (int i = 0; i + 1 < n; ++i) {
        const float strength = 1 - static_cast<float>(i) / static_cast<float>(n);
        if (i == 0)
            offsets[0] = punch;
        else if (i % 2 == 1)
            offsets[static_cast<size_t>(i)] = -punch * elasticity * strength;
        else
            offsets[static_cast<size_t>(i)] = punch * strength;
    }
    auto driver = std::make_unique<tween_detail::PathDriver>(
        std::move(get), std::move(set), std::move(offsets), tween_detail::SegmentEnds(n, true), false);
    return engine_->HandleOf(engine_->Create(Kind::Value, duration, std::move(driver), Ease::OutQuad));
}

Tween Tweens::Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength,
                    int vibrato, float randomness, bool snapping, bool fadeOut) {
    const int n = tween_detail::SegmentCount(vibrato, duration);
    // A turn of 180 degrees either way already covers the full circle, so a larger value would add
    // nothing.
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    Random& random = world_.random;
    std::vector<Vec3> offsets(static_cast<size_t>(n), Vec3(0));
    // The draws come from the world's shared generator, so changing their number or order also
    // changes what later users of it receive.
    float angle = random.Range(0.0f, 360.0f);
    for (int i = 0; i + 1 < n; ++i) {
        // Each swing heads back the way the last one came, turned by at most the randomness, and
        // leaves the xy plane by a tilt about the vertical axis of at most the randomness too.
        if (i > 0) angle += 180 + random.Range(-randomness, randomness);
        // With randomness 90 and a first angle of 30, the second swing points between 120 and 300
        // degrees. With randomness 0 the swings stay on one line, with no tilt.
        const float tilt = random.Range(-randomness, randomness);
        const float radians = glm::radians(angle);
        // The direction has length 1 and strength multiplies it per axis, so an axis with zero
        // strength does not move.
        const Vec3 dir = AngleAxis(tilt, kUp) * Vec3(std::cos(radians), std::sin(radians), 0);
        // With 4 segments the fade gives 1, 0.75 and 0.5 before the final zero offset; without it
        // those three swings keep full strength.
        const float fade = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        offsets[static_cast<size_t>(i)] = dir * strength * fade;
    }
    auto driver = std::make_unique<tween_detail::PathDriver>(
        std::move(get), std::move(set), std::move(offsets), tween_detail::SegmentEnds(n, fadeOut), snapping);
    return engine_->HandleOf(engine_->Create(Kind::Value, duration, std::move(driver), Ease::Linear));
}

Tween Tweens::Jump(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float height,
                   int jumps, float duration) {
    auto driver =
        std::make_unique<tween_detail::JumpDriver>(std::move(get), std::move(set), end, height, jumps);
    return engine_->HandleOf(engine_->Create(Kind::Value, duration, std::move(driver), Ease::OutQuad));
}

int Tweens::KillAll() {
    return engine_->KillAll();
}
int Tweens::ActiveCount() const {
    return engine_->ActiveCount();
}
// Hands over both scaled and unscaled time, because ignoreTimeScale is set per tween.
void Tweens::Update() {
    engine_->Update(world_.time.deltaTime, world_.time.unscaledDeltaTime);
}

Tweens& InstallTweens(World& world) {
    // Returning early also avoids a second hook, which would advance the tweens twice a frame.
    if (Tweens* existing = world.Find<Tweens>()) return *existing;
    Tweens& tweens = world.Emplace<Tweens>(world);
    // The hook holds a reference, so the module must stay at the same address for as long as the
    // hook can run.
    world.AddHook(Stage::Tweens, [&tweens] { tweens.Update(); });
    return tweens;
}

} // namespace sinkhole
