#pragma once
/// Presentation: the sound channels and the result screens.
namespace sinkhole {
class TypeRegistry;
/// AudioManager, LevelCompleteView, LevelFailView.
void RegisterPresentationTypes(TypeRegistry& registry);
} // namespace sinkhole
