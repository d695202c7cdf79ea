#pragma once
/// Shows where the boss was hit: on every hit the boss announces, the one effect object jumps to the
/// hit object, starts over and the hit sound plays on the "Prop" channel.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class HITFx : public Component {
public:
    /// The effect: an object whose particle effects play from the start whenever it is activated.
    Ref<GameObject> FX;
    /// Hit sounds; the first one is played.
    std::vector<SoundClip> HItSfx;

    /// Handler of the boss's hit announcement, with the root transform of what hit it.
    void OnBossHit(Transform& hitobj);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<HITFx>& t);
};

} // namespace sinkhole
