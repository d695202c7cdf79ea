/*
 * Hides its own object when the round starts, holding the subscription only between OnEnable and
 * OnDisable so that a disabled hint is not called.
 */
#include "presentation/start_hint.h"

#include "flow/hole_manager.h"

namespace sinkhole {

void StartHint::Reflect(TypeBuilder<StartHint>& t) {
    t.Name("StartHint");
}

void StartHint::OnEnable() {
    HoleManager::OnROundStart.Subscribe(this, &StartHint::OnRoundStarted);
}

void StartHint::OnDisable() {
    HoleManager::OnROundStart.Unsubscribe(this, &StartHint::OnRoundStarted);
}

void StartHint::OnRoundStarted() {
    gameObject().SetActive(false);
}

} // namespace sinkhole
