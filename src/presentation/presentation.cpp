/*
 * Registers the six component types of presentation with the caller's registry, one `Add` per
 * type; a new component type needs its own line here to join them.
 */
#include "presentation/presentation.h"

#include "presentation/audio_manager.h"
#include "presentation/feedback_fx.h"
#include "presentation/feedback_sounds.h"
#include "presentation/level_complete_view.h"
#include "presentation/level_fail_view.h"
#include "presentation/start_hint.h"

namespace sinkhole {

void RegisterPresentationTypes(TypeRegistry& registry) {
    registry.Add<AudioManager>();
    registry.Add<FeedbackFx>();
    registry.Add<FeedbackSounds>();
    registry.Add<LevelCompleteView>();
    registry.Add<LevelFailView>();
    registry.Add<StartHint>();
}

} // namespace sinkhole
