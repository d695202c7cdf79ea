#include "economy/economy.h"

#include "economy/button_closer.h"
#include "economy/score_manager.h"

namespace sinkhole {

void RegisterEconomyTypes(TypeRegistry& registry) {
    registry.Add<ScoreManager>();
    registry.Add<ButtonCloser>();
}

} // namespace sinkhole
