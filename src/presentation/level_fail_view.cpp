#include "presentation/level_fail_view.h"

#include "flow/feedback_events.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
constexpr float kTitleFromY = 350;          // reference pixels, above the title's resting place
constexpr float kButtonFromX = -652;        // reference pixels, left of the button's resting place
constexpr float kSlideSeconds = 1;          // game time
constexpr float kButtonDelaySeconds = 1.2f; // real time

enum class Axis { X, Y };

/// Sets one axis of `part`'s anchored position to `from` at once and moves it back to where it was.
void SlideIn(Tweens& tweens, Transform& part, Axis axis, float from) {
    const Ref<UIRect> rect(part.gameObject().GetComponent<UIRect>());
    (void)*rect; // a part without a layout element is a fault of the panel: fail here, not per frame
    const int k = axis == Axis::X ? 0 : 1;
    TweenAnchoredPosition(
        tweens, [rect, k] { return rect->anchoredPosition[k]; },
        [rect, k](float v) { rect->anchoredPosition[k] = v; }, from, kSlideSeconds)
        .From()
        .SetEase(Ease::OutBack)
        .SetTarget(part.gameObject());
}
} // namespace

void LevelFailView::Reflect(TypeBuilder<LevelFailView>& t) {
    t.Name("LevelFailView")
        .Field("titleParent", &LevelFailView::titleParent)
        .Required()
        .Field("button", &LevelFailView::button)
        .Required();
}

void LevelFailView::OnEnable() {
    feedback_events::OnResultShown.Raise(false);
    titleParent->gameObject().SetActive(true);
    SlideIn(world().Get<Tweens>(), *titleParent, Axis::Y, kTitleFromY);
    world().Get<Tweens>().DelayedCall(kButtonDelaySeconds, [this] { ShowButton(); }).SetTarget(*this);
}

void LevelFailView::ShowButton() {
    button->gameObject().SetActive(true);
    SlideIn(world().Get<Tweens>(), *button, Axis::X, kButtonFromX);
}

} // namespace sinkhole
