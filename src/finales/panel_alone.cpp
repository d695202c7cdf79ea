#include "finales/panel_alone.h"

#include "flow/hole_manager.h"
#include "pickups/collector.h"

namespace sinkhole {

namespace {
// A level without that screen (a boss level has no duel screen) leaves the reference empty.
void Hide(const Ref<GameObject>& screen) {
    if (GameObject* g = screen.get()) g->SetActive(false);
}
} // namespace

void PanelAlone::Reflect(TypeBuilder<PanelAlone>& t) {
    t.Name("PanelAlone");
}

void PanelAlone::OnEnable() {
    if (const HoleManager* round = HoleManager::Instance.get()) Hide(round->FightCanvas);
    if (const Collector* collector = Collector::instance.get()) {
        Hide(collector->Fillbar);
        Hide(collector->ScoreText);
    }
}

} // namespace sinkhole
