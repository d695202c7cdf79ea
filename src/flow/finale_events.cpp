/*
 * Maps the two finale enums to fixed lower-case strings and passes both to the world as one event,
 * keeping no state between calls.
 */
#include "flow/finale_events.h"

#include <nlohmann/json.hpp>

#include "platform/core/world.h"

namespace sinkhole {

namespace {
const char* KindName(FinaleKind kind) {
    switch (kind) {
    case FinaleKind::Duel:
        return "duel";
    case FinaleKind::Boss:
        return "boss";
    case FinaleKind::Toy:
        return "toy";
    }
    // Reached only by a value that matches no case; without a `default`, compiler switch warnings
    // can flag a new enumerator left unnamed.
    return "?";
}

const char* PhaseName(FinalePhase phase) {
    switch (phase) {
    case FinalePhase::CarOpen:
        return "car_open";
    case FinalePhase::DuelStart:
        return "duel_start";
    case FinalePhase::Beat:
        return "beat";
    case FinalePhase::BossDrop:
        return "boss_drop";
    case FinalePhase::BossHit:
        return "boss_hit";
    case FinalePhase::ToyStop:
        return "toy_stop";
    case FinalePhase::End:
        return "end";
    }
    return "?";
}
} // namespace

void EmitFinale(World& world, FinaleKind kind, FinalePhase phase) {
    // `Boss` with `BossHit` goes out as kind "boss", phase "boss_hit".
    world.Emit("finale", {{"kind", KindName(kind)}, {"phase", PhaseName(phase)}});
}

} // namespace sinkhole
