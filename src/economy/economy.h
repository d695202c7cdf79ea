#pragma once
/// Coins and power-ups: the coin wallet and the power-up offers.
namespace sinkhole {
class TypeRegistry;
/// ScoreManager and ButtonCloser.
void RegisterEconomyTypes(TypeRegistry& registry);
} // namespace sinkhole
