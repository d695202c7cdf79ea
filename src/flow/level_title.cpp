#include "flow/level_title.h"

#include "flow/hole_manager.h"
#include "platform/ui/components.h"

namespace sinkhole {

void LevelTitle::Reflect(TypeBuilder<LevelTitle>& t) {
    t.Name("LevelTitle").Field("Label", &LevelTitle::Label).Required().Field("Prefix", &LevelTitle::Prefix);
}

void LevelTitle::Start() {
    // The round controller registers when created, so on the first frame it is there to ask.
    if (HoleManager* round = HoleManager::Instance.get()) Label->SetText(Prefix + round->LevelText());
}

} // namespace sinkhole
