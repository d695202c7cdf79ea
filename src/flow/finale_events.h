#pragma once
/// The run events that follow a level's finales: one `finale` event with its `kind` and `phase` each
/// time a phase begins, so that a tool reading the events sees the ending as the player does. The
/// names are the event file's contract (docs/level-authoring.md lists them).
#include <cstdint>

namespace sinkhole {

class World;

enum class FinaleKind : uint8_t { Duel, Boss, Toy };
enum class FinalePhase : uint8_t { CarOpen, DuelStart, Beat, BossDrop, BossHit, ToyStop, End };

/// Emits `{"type": "finale", "kind": ..., "phase": ...}` through the world's run events.
void EmitFinale(World& world, FinaleKind kind, FinalePhase phase);

} // namespace sinkhole
