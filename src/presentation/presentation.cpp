#include "presentation/presentation.h"

#include "presentation/audio_manager.h"
#include "presentation/start_hint.h"

namespace sinkhole {

void RegisterPresentationTypes(TypeRegistry& registry) {
    registry.Add<AudioManager>();
    registry.Add<StartHint>();
}

} // namespace sinkhole
