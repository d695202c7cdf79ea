#pragma once
/// A catch volume below the level. From 2 seconds of game time after its first frame on, whatever
/// enters it leaves the game: enemies are deactivated (they stay in the scene), anything else is
/// destroyed.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class MapFallOff : public Component {
public:
    /// The volume's own trigger collider; set in the scene. Disabled for the first 2 seconds.
    Ref<Collider> Collu;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<MapFallOff>& t);

private:
    Routine OpenAfterDelay();
};

} // namespace sinkhole
