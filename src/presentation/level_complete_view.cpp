/*
 * Enabling the panel raises the result event with `true` and starts a routine, which passes the
 * title, the emoji and the button in turn to one shared pop-in step and waits between them.
 */
#include "presentation/level_complete_view.h"

#include "flow/feedback_events.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace sinkhole {

namespace {
constexpr float kPopSeconds = 0.5f;
// Longer than a pop by 0.05 s, so that the parts don't overlap: counted from the first, the pops
// begin at 0, 0.55 and 1.1 s.
constexpr double kBetweenPopsSeconds = 0.55; // game time
} // namespace

void LevelCompleteView::Reflect(TypeBuilder<LevelCompleteView>& t) {
    t.Name("LevelCompleteView")
        .Field("titleParent", &LevelCompleteView::titleParent)
        .Required()
        .Field("emoji", &LevelCompleteView::emoji)
        .Required()
        .Field("button", &LevelCompleteView::button)
        .Required();
}

void LevelCompleteView::OnEnable() {
    feedback_events::OnResultShown.Raise(true);
    StartRoutine(ShowParts());
}

Routine LevelCompleteView::ShowParts() {
    PopIn(*titleParent);
    co_await WaitForSeconds(kBetweenPopsSeconds);
    PopIn(*emoji);
    co_await WaitForSeconds(kBetweenPopsSeconds);
    PopIn(*button);
}

void LevelCompleteView::PopIn(Transform& part) {
    part.gameObject().SetActive(true);
    // From zero back to the scale it has, with the default ease.
    TweenLocalScale(world().Get<Tweens>(), part, Vec3(0), kPopSeconds).From();
}

} // namespace sinkhole
