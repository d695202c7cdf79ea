#pragma once
/// Social app events: the bridge to the social network's SDK.
namespace sinkhole {
class TypeRegistry;
/// FaceBookScript.
void RegisterSocialTypes(TypeRegistry& registry);
} // namespace sinkhole
