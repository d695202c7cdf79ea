#include "finales/duel_rules.h"

#include <algorithm>

#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/input/input.h"
#include "platform/ui/components.h"

namespace sinkhole {

bool DuelTapped(const Input& input) {
    if (input.GetMouseButtonDown(0)) return true;
    return input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began;
}

bool BatteriesEnough() {
    const Collector& collector = *Collector::instance;
    const HoleManager& round = *HoleManager::Instance;
    return collector.LastBattriesCount >= static_cast<int>(round.finalBatteriesList.size());
}

void LowerFill(Image& bar, float amount) {
    bar.fillAmount = std::clamp(bar.fillAmount - amount, 0.0f, 1.0f);
}

} // namespace sinkhole
