#pragma once
/// A score gate on the track. The first time the player's body runs through its trigger volume it
/// switches off its own colliders, optionally widens the object that holds the player's collider, and
/// hands its points and growth to the player's growth component. A gate gives its score once per level.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class Door : public Component {
public:
    /// Set once the gate has been passed; nothing clears it within a level.
    bool Used = false;
    /// Switched off, in array order, when the gate is passed. Set in the scene.
    std::vector<Ref<Collider>> CollidersToDisable;
    /// Score added when passed; a scene may make it negative.
    float Points = 100;
    /// Growth points added when passed; a scene may make it negative.
    float Scale = 100;
    /// Passing also tweens the x and z scale of the entering collider's parent object to 1.5 over 0.5 s.
    bool isNegative = false;

    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<Door>& t);
};

} // namespace sinkhole
