// Transform shortcuts: each reaches its transform through a weak reference and binds the tween to the
// transform's object, so a destroyed object ends the tween instead of being written.
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace sinkhole {
namespace {

using Getter = Vec3 (Transform::*)() const;
using Setter = void (Transform::*)(Vec3);

// `get` and `set` must name the same property, since the start value is read through one and
// written back through the other. The lambdas dereference the reference without a check and rely
// on SetTarget to end the tween before a destroyed transform is touched. All three axes are
// written each time, so running this beside a single-axis tween of the same property makes them
// overwrite each other.
Tween Whole(Tweens& tweens, Transform& t, Getter get, Setter set, Vec3 end, float duration) {
    Ref<Transform> r(t);
    return tweens
        .To<Vec3>([r, get] { return ((*r).*get)(); }, [r, set](Vec3 v) { ((*r).*set)(v); }, end, duration)
        .SetTarget(t.gameObject());
}

// One axis: the other two are read at every write, so tweens of different axes run side by side.
Tween Axis(Tweens& tweens, Transform& t, Getter get, Setter set, int axis, float end, float duration) {
    Ref<Transform> r(t);
    return tweens
        .To<float>([r, get, axis] { return ((*r).*get)()[axis]; },
                   [r, get, set, axis](float v) {
                       // Reading afresh keeps what other tweens wrote: with the position at (2, 7,
                       // 1) and v = 3 on axis 0, the write is (3, 7, 1). A copy kept from the
                       // start would undo a running y tween.
                       Vec3 p = ((*r).*get)();
                       p[axis] = v;
                       ((*r).*set)(p);
                   },
                   end, duration)
        .SetTarget(t.gameObject());
}

// Gives the rotation as three angles in degrees, because punches and shakes work on a Vec3 and not
// on a quaternion. Like the helpers below, it does not check the reference, so the caller has to
// bind the tween with SetTarget.
std::function<Vec3()> LocalEulerOf(Ref<Transform> r) {
    return [r] { return r->localEulerAngles(); };
}
std::function<void(Vec3)> SetLocalEulerOf(Ref<Transform> r) {
    return [r](Vec3 e) { r->SetLocalEulerAngles(e); };
}
// Wraps a member pointer into the std::function that Punch, Shake and Jump take. The pointer must
// be paired with the matching setter in SetterOf.
std::function<Vec3()> GetterOf(Ref<Transform> r, Getter get) {
    return [r, get] { return ((*r).*get)(); };
}
std::function<void(Vec3)> SetterOf(Ref<Transform> r, Setter set) {
    return [r, set](Vec3 v) { ((*r).*set)(v); };
}

} // namespace

Tween TweenPosition(Tweens& tw, Transform& t, Vec3 end, float d) {
    return Whole(tw, t, &Transform::position, &Transform::SetPosition, end, d);
}
// The axis numbers 0, 1 and 2 stand for x, y and z here and in the variants below; Axis does not
// check them.
Tween TweenPositionX(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::position, &Transform::SetPosition, 0, end, d);
}
Tween TweenPositionY(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::position, &Transform::SetPosition, 1, end, d);
}
Tween TweenPositionZ(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::position, &Transform::SetPosition, 2, end, d);
}
Tween TweenLocalPosition(Tweens& tw, Transform& t, Vec3 end, float d) {
    return Whole(tw, t, &Transform::localPosition, &Transform::SetLocalPosition, end, d);
}
Tween TweenLocalPositionX(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localPosition, &Transform::SetLocalPosition, 0, end, d);
}
Tween TweenLocalPositionY(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localPosition, &Transform::SetLocalPosition, 1, end, d);
}
Tween TweenLocalPositionZ(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localPosition, &Transform::SetLocalPosition, 2, end, d);
}

// The angles become a quaternion once, here, so whole turns are lost: from 0, an end of 350
// degrees about one axis turns 10 degrees backward, and 360 does not turn at all. A full spin
// needs several shorter tweens.
Tween TweenRotation(Tweens& tw, Transform& t, Vec3 endEuler, float d) {
    Ref<Transform> r(t);
    return tw
        .To<Quat>([r] { return r->rotation(); }, [r](Quat q) { r->SetRotation(q); }, QuatFromEuler(endEuler),
                  d)
        .SetTarget(t.gameObject());
}
// As TweenRotation, but relative to the parent, so a turning parent carries the object along while
// the tween runs.
Tween TweenLocalRotation(Tweens& tw, Transform& t, Vec3 endEuler, float d) {
    Ref<Transform> r(t);
    return tw
        .To<Quat>([r] { return r->localRotation(); }, [r](Quat q) { r->SetLocalRotation(q); },
                  QuatFromEuler(endEuler), d)
        .SetTarget(t.gameObject());
}

Tween TweenLocalScale(Tweens& tw, Transform& t, Vec3 end, float d) {
    return Whole(tw, t, &Transform::localScale, &Transform::SetLocalScale, end, d);
}
Tween TweenLocalScaleX(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localScale, &Transform::SetLocalScale, 0, end, d);
}
Tween TweenLocalScaleY(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localScale, &Transform::SetLocalScale, 1, end, d);
}
Tween TweenLocalScaleZ(Tweens& tw, Transform& t, float end, float d) {
    return Axis(tw, t, &Transform::localScale, &Transform::SetLocalScale, 2, end, d);
}

// `punch` is an offset from the local position, not a destination. With vibrato 10, a duration of
// 0.5 gives 5 swings, while 0.1 would give 1 and is raised to the minimum of 2.
Tween PunchPosition(Tweens& tw, Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    Ref<Transform> r(t);
    return tw
        .Punch(GetterOf(r, &Transform::localPosition), SetterOf(r, &Transform::SetLocalPosition), punch, d,
               vibrato, elasticity)
        .SetTarget(t.gameObject());
}
// Goes through Euler angles, so `punch` is in degrees per axis.
Tween PunchRotation(Tweens& tw, Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    Ref<Transform> r(t);
    return tw.Punch(LocalEulerOf(r), SetLocalEulerOf(r), punch, d, vibrato, elasticity)
        .SetTarget(t.gameObject());
}
Tween PunchScale(Tweens& tw, Transform& t, Vec3 punch, float d, int vibrato, float elasticity) {
    Ref<Transform> r(t);
    return tw
        .Punch(GetterOf(r, &Transform::localScale), SetterOf(r, &Transform::SetLocalScale), punch, d, vibrato,
               elasticity)
        .SetTarget(t.gameObject());
}

// The duration comes before the strength here, the reverse of the punches.
Tween ShakePosition(Tweens& tw, Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    Ref<Transform> r(t);
    return tw
        .Shake(GetterOf(r, &Transform::localPosition), SetterOf(r, &Transform::SetLocalPosition), d, strength,
               vibrato, randomness, snapping, fadeOut)
        .SetTarget(t.gameObject());
}
// The Vec3 argument selects the overload above; passing the float on would call this function
// again. Duration and strength are both floats, so swapping them still compiles.
Tween ShakePosition(Tweens& tw, Transform& t, float d, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    return ShakePosition(tw, t, d, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}
// The literal false fills Shake's snapping parameter, which this function does not offer. It sits
// right before `fadeOut`, also a bool, so their order matters and the compiler will not catch a
// swap.
Tween ShakeRotation(Tweens& tw, Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    Ref<Transform> r(t);
    return tw.Shake(LocalEulerOf(r), SetLocalEulerOf(r), d, strength, vibrato, randomness, false, fadeOut)
        .SetTarget(t.gameObject());
}
Tween ShakeScale(Tweens& tw, Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                 bool fadeOut) {
    Ref<Transform> r(t);
    return tw
        .Shake(GetterOf(r, &Transform::localScale), SetterOf(r, &Transform::SetLocalScale), d, strength,
               vibrato, randomness, false, fadeOut)
        .SetTarget(t.gameObject());
}

// `height` lifts the path only; the position still arrives at `end` itself. The duration comes
// last, and `height` and `jumps` convert into each other silently, so check their order at each
// call.
Tween JumpPosition(Tweens& tw, Transform& t, Vec3 end, float height, int jumps, float d) {
    Ref<Transform> r(t);
    return tw
        .Jump(GetterOf(r, &Transform::position), SetterOf(r, &Transform::SetPosition), end, height, jumps, d)
        .SetTarget(t.gameObject());
}
// `end` is in the parent's space, so a moving parent carries the whole arc with it.
Tween JumpLocalPosition(Tweens& tw, Transform& t, Vec3 end, float height, int jumps, float d) {
    Ref<Transform> r(t);
    return tw
        .Jump(GetterOf(r, &Transform::localPosition), SetterOf(r, &Transform::SetLocalPosition), end, height,
              jumps, d)
        .SetTarget(t.gameObject());
}

} // namespace sinkhole
