#pragma once
/// Presentation: the sound channels (the result screens come with the finales).
namespace sinkhole {
class TypeRegistry;
/// AudioManager.
void RegisterPresentationTypes(TypeRegistry& registry);
} // namespace sinkhole
