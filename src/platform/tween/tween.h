#pragma once
/// Tweens, sequences and delayed calls: values animated over time through getters and setters.
///
/// The `Tweens` module of a world updates every live tween once per frame in Stage::Tweens (after the
/// waiting routines, before animation), on scaled time, or on unscaled time for tweens created to
/// ignore the time scale (`SetUpdate(true)`; delayed calls ignore it unless told otherwise).
///
/// A tween's life: created (settings may still change) → its delay runs → on the first update after
/// the delay it reads its start value, runs OnStart, and already advances by the rest of that frame →
/// OnUpdate every update → OnStepComplete at the end of each loop → OnComplete, then it is gone.
/// One update that passes several loops or sequence steps runs every callback it passes, in order.
/// Killing (`Kill`, `KillAll`) completes nothing unless asked to. A tween bound to an object or a
/// component (`SetTarget`; the transform shortcuts bind themselves) dies quietly, with no further
/// write and no callback, once its target is destroyed or waiting to be destroyed.
/// Each callback runs behind the fault barrier on its own; a getter or setter that throws costs its
/// tween (reported once, then killed). Tweens created inside a tween callback first update on the
/// next frame. Running tweens allocate nothing per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace sinkhole {

class World;
class GameObject;
class Component;
class Transform;
class TypeRegistry;
class Tweens;
namespace tween_detail {
class Engine;
}

enum class LoopType {
    Restart, ///< every loop runs from the start to the end
    Yoyo,    ///< loops alternate forth and back
};

/// Value types a tween can animate: float, Vec2, Vec3, Quat (turning the shortest way) and Color.
template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Quat> || std::is_same_v<T, Color>;

/// A weak handle to a tween, a sequence or a delayed call: an index and a generation into the world's
/// tween pool. It is safe to keep after the tween has finished or been killed: every call on a dead
/// handle does nothing and the queries answer false. A default handle is dead. Valid while its world lives.
class Tween {
public:
    Tween() = default;

    /// The curve of each loop (OutQuad unless set). A sequence's own timeline stays linear.
    Tween& SetEase(Ease ease, const EaseShape& shape = {});
    /// Plays `loops` times (0 and 1 play once, −1 is endless), each loop restarting or going back.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Seconds to wait before the first update; no effect once the tween has started.
    Tween& SetDelay(float seconds);
    /// True: runs on unscaled (real) time, ignoring the time scale.
    Tween& SetUpdate(bool ignoreTimeScale);
    /// Runs on the first update after the delay (before that update's OnUpdate).
    Tween& OnStart(std::function<void()> fn);
    /// Runs after every update that moved the tween.
    Tween& OnUpdate(std::function<void()> fn);
    /// Runs at the end of each loop, the last one included (a delayed call's call is this).
    Tween& OnStepComplete(std::function<void()> fn);
    /// Runs once when the last loop ends (never for endless loops, never when killed).
    Tween& OnComplete(std::function<void()> fn);
    /// Sets the value to the end value at once and tweens back to the value it had. Only before start.
    Tween& From();
    /// Binds the tween to an object: once the object is destroyed the tween dies quietly.
    Tween& SetTarget(GameObject& object);
    /// Binds the tween to a component: it dies quietly with it, and faults of its callbacks name it.
    Tween& SetTarget(Component& component);
    Tween& Pause();
    Tween& Play();
    /// Ends the tween. With `complete` it first jumps to its end: the final value is written and
    /// OnStepComplete and OnComplete run (a sequence's steps not yet reached do not run).
    void Kill(bool complete = false);

    /// Alive: not finished, not killed, target not destroyed.
    bool IsActive() const;
    /// Alive and not paused (also while its delay runs).
    bool IsPlaying() const;
    /// Seconds of one loop (a sequence: its timeline's length); 0 for a dead handle.
    float Duration() const;

protected:
    friend class Tweens;
    friend class tween_detail::Engine;
    Tween(tween_detail::Engine* engine, uint32_t index, uint32_t generation)
        : engine_(engine), index_(index), generation_(generation) {}
    tween_detail::Engine* engine_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// A timeline of tweens, intervals and callbacks. Tweens put into a sequence are played by it (they
/// must not have started); its own settings (delay, loops, callbacks, target) work as for any tween.
class Sequence : public Tween {
public:
    Sequence() = default;
    /// Puts `tween` at the end of the timeline (after its own delay, for its loops).
    Sequence& Append(Tween tween);
    /// Adds `seconds` of nothing at the end.
    Sequence& AppendInterval(float seconds);
    /// Adds a call at the end of the timeline.
    Sequence& AppendCallback(std::function<void()> fn);
    /// Plays `tween` together with the last appended one (same start).
    Sequence& Join(Tween tween);
    /// Puts `tween` at `atSeconds` of the timeline; the timeline grows to hold it.
    Sequence& Insert(float atSeconds, Tween tween);
    /// Adds a call at `atSeconds` of the timeline.
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

private:
    friend class tween_detail::Engine;
    using Tween::Tween;
};

/// The per-world tween module. Create it with `InstallTweens`.
class Tweens {
public:
    explicit Tweens(World& world);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    /// Tweens a value from what `get` returns on the first update to `end` over `duration` seconds.
    /// The functions are kept for the tween's life; bind the tween (`SetTarget`) when they reach an object.
    template <TweenValue T>
    Tween To(std::type_identity_t<std::function<T()>> get, std::type_identity_t<std::function<void(T)>> set,
             T end, float duration);
    /// An empty sequence; fill it before the next tween update.
    Sequence NewSequence();
    /// Calls `fn` after `seconds`; ignores the time scale unless told otherwise. Takes loops (each loop
    /// ends with a call; −1 repeats forever) and start callbacks like any tween.
    Tween DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = true);
    /// Punches a vector away from its start and lets it swing back: max(2, int(vibrato × duration))
    /// swings of growing length, alternately to +punch and to −punch × elasticity (elasticity 0 to 1),
    /// the strength falling each swing, the last back to the start. Each swing uses the ease (OutQuad).
    Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                int vibrato = 10, float elasticity = 1);
    /// Shakes a vector around its start: as many swings as a punch, in random directions (each turned
    /// from the reverse of the previous by at most `randomness` degrees) of the given strength per
    /// axis, fading out when asked, the last back to the start. Linear swings unless an ease is set.
    /// Draws from the world's seeded random numbers.
    Tween Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength,
                int vibrato = 10, float randomness = 90, bool snapping = false, bool fadeOut = true);
    /// Moves a position to `end`: x and z in a straight line, y lifted by `height` on `jumps` arcs
    /// while it moves from its start height to the end height. The ease (OutQuad) warps the whole jump.
    Tween Jump(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float height, int jumps,
               float duration);

    /// Kills every tween, sequence and delayed call, completing nothing. Returns how many it killed.
    int KillAll();
    /// Top-level tweens, sequences and delayed calls alive.
    int ActiveCount() const;
    /// One update of every live tween (the Stage::Tweens hook calls it).
    void Update();
    World& world() const { return world_; }

private:
    World& world_;
    std::unique_ptr<tween_detail::Engine> engine_;
};

/// Emplaces the world's `Tweens` module (once) and adds its Stage::Tweens hook.
Tweens& InstallTweens(World& world);
/// Makes `SceneTween` known to scene files.
void RegisterTweenTypes(TypeRegistry& registry);

// --- shortcuts ---------------------------------------------------------------------------------------
// Each tweens one property of a transform, bound to the transform's object. Positions in world
// units, angles in degrees (Euler z, x, y; turning the shortest way), durations in seconds.

Tween TweenPosition(Tweens& tweens, Transform& t, Vec3 end, float duration);
Tween TweenPositionX(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenPositionY(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenPositionZ(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenLocalPosition(Tweens& tweens, Transform& t, Vec3 end, float duration);
Tween TweenLocalPositionX(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenLocalPositionY(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenLocalPositionZ(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenRotation(Tweens& tweens, Transform& t, Vec3 endEuler, float duration);
Tween TweenLocalRotation(Tweens& tweens, Transform& t, Vec3 endEuler, float duration);
Tween TweenLocalScale(Tweens& tweens, Transform& t, Vec3 end, float duration);
Tween TweenLocalScaleX(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenLocalScaleY(Tweens& tweens, Transform& t, float end, float duration);
Tween TweenLocalScaleZ(Tweens& tweens, Transform& t, float end, float duration);

/// Punches of the local position, local rotation (Euler degrees) and local scale; see `Tweens::Punch`.
Tween PunchPosition(Tweens& tweens, Transform& t, Vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
Tween PunchRotation(Tweens& tweens, Transform& t, Vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
Tween PunchScale(Tweens& tweens, Transform& t, Vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1);
/// Shakes of the local position, local rotation and local scale; see `Tweens::Shake`.
Tween ShakePosition(Tweens& tweens, Transform& t, float duration, Vec3 strength, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Tweens& tweens, Transform& t, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakeRotation(Tweens& tweens, Transform& t, float duration, Vec3 strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakeScale(Tweens& tweens, Transform& t, float duration, Vec3 strength, int vibrato = 10,
                 float randomness = 90, bool fadeOut = true);
/// Jumps of the world and of the local position; see `Tweens::Jump`.
Tween JumpPosition(Tweens& tweens, Transform& t, Vec3 end, float height, int jumps, float duration);
Tween JumpLocalPosition(Tweens& tweens, Transform& t, Vec3 end, float height, int jumps, float duration);

/// A colour through the renderer's getter and setter (a material's main colour).
inline Tween TweenColor(Tweens& tweens, std::function<Color()> get, std::function<void(Color)> set, Color end,
                        float duration) {
    return tweens.To<Color>(std::move(get), std::move(set), end, duration);
}
/// A field of view in degrees through a camera's getter and setter.
inline Tween TweenFieldOfView(Tweens& tweens, std::function<float()> get, std::function<void(float)> set,
                              float end, float duration) {
    return tweens.To<float>(std::move(get), std::move(set), end, duration);
}
/// One axis of a layout element's anchored position, in reference pixels, through its getter and setter.
inline Tween TweenAnchoredPosition(Tweens& tweens, std::function<float()> get, std::function<void(float)> set,
                                   float end, float duration) {
    return tweens.To<float>(std::move(get), std::move(set), end, duration);
}

} // namespace sinkhole
