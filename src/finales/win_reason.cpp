#include "finales/win_reason.h"

#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "platform/ui/components.h"

namespace sinkhole {

void WinReason::Reflect(TypeBuilder<WinReason>& t) {
    t.Name("WinReason")
        .Field("Reason", &WinReason::Reason)
        .Required()
        .Field("BossDown", &WinReason::BossDown);
}

std::string WinReason::Pick() const {
    const HoleManager* round = HoleManager::Instance.get();
    const Collector* collector = Collector::instance.get();
    // A level with sockets on its final car ends in the duel that the batteries decided.
    if (round && collector && !round->finalBatteriesList.empty()) {
        const int n = collector->LastBattriesCount;
        return "WON WITH " + std::to_string(n) + (n == 1 ? " BATTERY" : " BATTERIES");
    }
    return BossDown;
}

void WinReason::OnEnable() {
    Reason->SetText(Pick());
}

} // namespace sinkhole
