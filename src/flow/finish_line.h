#pragma once
/// The trigger volume across the end of the track. The first time the player's body enters it the run
/// is over: it raises `OnFInishLineCrossed` (the runner stops, the hole closes, the collector switches
/// to shooting, the crowd leaves, the boss comes down, the music stops), its own handler deactivates
/// `DisableObjectsOnWIn`, it logs "crossed" and then hands over to the registered collector's final
/// battery sequence through `game_events::FinalBatteriesDue`, after every listener of the crossing has
/// run. It also puts the boss platform at height 0 on its first frame.
#include <vector>

#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class FinishLine : public Component {
public:
    using OnFInishLine = Event<>;
    /// Raised at most once per finish line, when a collider tagged "Player" first enters it.
    static inline OnFInishLine& OnFInishLineCrossed = game_events::OnFInishLineCrossed;

    /// Deactivated in order when the player crosses; may be empty.
    std::vector<Ref<GameObject>> DisableObjectsOnWIn;
    /// The boss's platform; its world height is set to 0 on the first frame.
    Ref<Transform> BossPlatform;
    /// Set at the first crossing; later entries are ignored.
    bool Used = false;

    /// Handler of the finish event: deactivates every object of `DisableObjectsOnWIn`.
    void OnfinishLineCrossed();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<FinishLine>& t);
};

} // namespace sinkhole
