#pragma once
/// The round-and-level flow: game events, the round controller, the analytics bridge, the boot scenes.
namespace sinkhole {
class TypeRegistry;
void RegisterFlowTypes(TypeRegistry& registry);
} // namespace sinkhole
