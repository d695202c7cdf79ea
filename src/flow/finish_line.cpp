/*
 * Ends the run when the player's collider enters the trigger. The component also subscribes to the
 * event it raises, so its own clean-up runs as one of the listeners, before the log line and the
 * battery announcement.
 */
#include "flow/finish_line.h"

#include "platform/core/tag.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace sinkhole {

void FinishLine::Reflect(TypeBuilder<FinishLine>& t) {
    t.Name("FinishLine")
        .Field("DisableObjectsOnWIn", &FinishLine::DisableObjectsOnWIn)
        .Field("BossPlatform", &FinishLine::BossPlatform)
        .Required()
        .Field("Used", &FinishLine::Used);
}

void FinishLine::OnEnable() {
    OnFInishLineCrossed.Subscribe(this, &FinishLine::OnfinishLineCrossed);
}

void FinishLine::OnDisable() {
    OnFInishLineCrossed.Unsubscribe(this, &FinishLine::OnfinishLineCrossed);
}

void FinishLine::Start() {
    // Only the height changes: a platform at (4, 12, 90) moves to (4, 0, 90).
    const Vec3 p = BossPlatform->position();
    BossPlatform->SetPosition(Vec3(p.x, 0, p.z));
}

void FinishLine::OnTriggerEnter(Collider& other) {
    static const TagId kPlayer = InternTag("Player");
    if (!other.gameObject().CompareTag(kPlayer) || Used) return;
    // Set before the event goes out, so another entry during the listeners' work cannot raise it
    // again.
    Used = true;
    OnFInishLineCrossed.Raise();
    world().log.Write("crossed");
    // Only now, with the collector in its shooting mode and the runner stopped.
    game_events::FinalBatteriesDue.Raise();
}

void FinishLine::OnfinishLineCrossed() {
    for (const Ref<GameObject>& object : DisableObjectsOnWIn)
        object->SetActive(false);
}

} // namespace sinkhole
