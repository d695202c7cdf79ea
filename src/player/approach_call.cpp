/*
 * Compares squares, so no root is taken: with `Distance` 12, a gap of 9 in x and 7 in z gives 130
 * against 144 and fires, whatever the height.
 */
#include "player/approach_call.h"

#include "player/player_movement.h"

namespace sinkhole {

void ApproachCall::Reflect(TypeBuilder<ApproachCall>& t) {
    t.Name("ApproachCall")
        .Field("Distance", &ApproachCall::Distance)
        .Field("OnNear", &ApproachCall::OnNear)
        .Required()
        .Field("Used", &ApproachCall::Used);
}

void ApproachCall::Update() {
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    if (Used || !runner) return;
    const Vec3 gap = runner->transform().position() - transform().position();
    if (gap.x * gap.x + gap.z * gap.z > Distance * Distance) return;
    // Set before the calls, so it already reads true while the bindings run.
    Used = true;
    for (const Binding& call : OnNear)
        call.Invoke();
}

} // namespace sinkhole
