/*
 * Adds the flow components to the type registry in one call; a new component needs its own Add
 * line and its header included here.
 */
#include "flow/flow.h"

#include "flow/boot.h"
#include "flow/boss_fight_result.h"
#include "flow/finish_line.h"
#include "flow/ga_script.h"
#include "flow/hole_manager.h"
#include "flow/level_title.h"

namespace sinkhole {

void RegisterFlowTypes(TypeRegistry& registry) {
    registry.Add<HoleManager>();
    registry.Add<GAScript>();
    registry.Add<LevelLoader>();
    registry.Add<MainMenuScript>();
    registry.Add<BossFightResult>();
    registry.Add<FinishLine>();
    registry.Add<LevelTitle>();
}

} // namespace sinkhole
