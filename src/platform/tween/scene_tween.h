#pragma once
/// A tween configured in a scene: what it animates, to where, how, and the calls bound to its end.
#include <string>
#include <vector>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace sinkhole {

/// What a scene tween animates on its target.
enum class SceneTweenKind {
    Position,      ///< world position to `end`
    LocalPosition, ///< local position to `end`
    Rotation,      ///< world rotation to the Euler angles `end` (degrees), the shortest way
    LocalRotation, ///< local rotation to the Euler angles `end`
    Scale,         ///< local scale to `end`
    Field,         ///< the float field `field` of the target's component `component` to `end.x`
};

/// Plays one tween of `target` (its own object when unset) when asked (`Play`, from a binding or
/// code) or on its first frame (`playOnStart`). Playing again kills the tween still running, without
/// completing it, and starts anew. When the tween completes, every binding of `onComplete` is invoked
/// in order. Needs the world's `Tweens` module; without it `Play` logs an error and does nothing.
class SceneTween : public Component {
public:
    Ref<GameObject> target;
    SceneTweenKind kind = SceneTweenKind::LocalPosition;
    Vec3 end{0};
    float duration = 1; ///< seconds
    Ease ease = Ease::OutQuad;
    float delay = 0; ///< seconds
    int loops = 1;   ///< −1 endless, 0 and 1 once
    LoopType loopType = LoopType::Restart;
    bool playOnStart = true;
    bool ignoreTimeScale = false;
    bool from = false;     ///< set `end` at once and tween back to the value it had
    std::string component; ///< for `Field`: the component type name on the target
    std::string field;     ///< for `Field`: its float field
    std::vector<Binding> onComplete;

    void Start() override;
    void Play();
    /// Kills the running tween without completing it.
    void Kill();
    /// The tween of the last `Play` (dead once it ended).
    Tween tween() const { return tween_; }

    static void Reflect(TypeBuilder<SceneTween>& t);

private:
    Tween Make(Tweens& tweens, GameObject& object);
    Tween tween_;
};

} // namespace sinkhole
