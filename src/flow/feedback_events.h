#pragma once
/// Announcements that only the player's feedback listens to (sounds, flashes, shakes, floating
/// numbers): moments of play that no rule of the game answers. They sit beside the game events so that
/// every game folder can raise them without reaching the presentation folder; raising one changes no
/// rule. Like the game events they live for the whole program and are empty between scenes.
#include "platform/core/event.h"

namespace sinkhole {

class Transform;

namespace feedback_events {

/// A gathered item gave its points (after the collector took it in).
inline Event<float> OnItemGathered{"OnItemGathered"};
/// The player ran through a score gate: the gate's points (negative for one that takes) and the gate.
inline Event<float, Transform&> OnGatePassed{"OnGatePassed"};
/// A saw reached the hole: the round is lost on it.
inline Event<> OnSawHit{"OnSawHit"};
/// The duel accepted a tap: the beat's number from 1, and the robot that is hit on it.
inline Event<int, Transform&> OnDuelBeat{"OnDuelBeat"};
/// The coin counter stepped up towards the stored total: the whole coins it shows now.
inline Event<float> OnCoinsCounted{"OnCoinsCounted"};
/// A result panel's view began to show it: true for the win panel, false for the lose panel.
inline Event<bool> OnResultShown{"OnResultShown"};

} // namespace feedback_events
} // namespace sinkhole
