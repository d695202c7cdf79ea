#pragma once
/// The sound of a hazard meeting the hole: a bomb's blast as it goes down, a saw's screech as the round
/// is lost on it. It plays once, the first time the hole's mouth (an enabled `CoreCollider` of a
/// `Core`) touches its object, which is when the mouth's own rule for the hazard runs; after the
/// finish line the mouth is closed and nothing sounds. With `StopsMusic` the music stops with it, so
/// that a loss is heard as one.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class HazardSound : public Component {
public:
    SoundClip Clip;
    /// The sound component's channel: "Player", "Prop" or "Enemy".
    std::string Channel = "Prop";
    bool StopsMusic = false;
    bool Used = false;

    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<HazardSound>& t);
};

} // namespace sinkhole
