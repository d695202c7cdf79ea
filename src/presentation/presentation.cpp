#include "presentation/presentation.h"

#include "presentation/audio_manager.h"

namespace sinkhole {

void RegisterPresentationTypes(TypeRegistry& registry) {
    registry.Add<AudioManager>();
}

} // namespace sinkhole
