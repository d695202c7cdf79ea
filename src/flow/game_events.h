#pragma once
/// The game's announcements: every event and callback list through which the components of a level
/// talk, in one place that every game folder can reach. Each list is shown under its owner's name
/// (`HoleManager::OnROundStart`, `Core::Bombevent`) by a static reference in the owning class, so a
/// listener names the announcement without reaching the owner's implementation, and the game folders
/// depend on each other one way only (see docs/architecture.md).
///
/// The lists live for the whole program; components subscribe when enabled and unsubscribe when
/// disabled, so between scenes they are empty.
#include <string>

#include "platform/core/event.h"

namespace sinkhole {

class Collider;
class PlayerMovement;
class Transform;

namespace game_events {

/// The round has started (the tap that starts the run); once per scene load.
inline Event<> OnROundStart{"OnROundStart"};
/// The player's body has crossed the finish line; at most once per finish line.
inline Event<> OnFInishLineCrossed{"OnFInishLineCrossed"};
/// Right after the crossing's listeners have run and "crossed" was logged: the registered collector
/// starts its final battery sequence. Collectors listen from waking to destruction, not only while
/// enabled, so that a disabled registered collector answers as a direct call would reach it.
inline Event<> FinalBatteriesDue{"FinalBatteriesDue"};
/// The runner, on its first frame.
inline Event<PlayerMovement&> DeliverPlayerInfo{"DeliverPlayerInfo"};
/// A ground's collider, on the ground's first frame.
inline Event<Collider&> OnGroundInfo{"OnGroundInfo"};
/// The root transform of whatever tagged "Enemy" or "Collectible" entered the boss's volume.
inline Event<Transform&> OnShotHit{"OnShotHit"};
/// The root transform of a fighter whose health ran out; once per health component.
inline Event<Transform&> OnDead{"OnDead"};
/// The transform of an enemy that entered a kill zone.
inline Event<Transform&> OnEnemyDetected{"OnEnemyDetected"};
/// The magnet's pull switched (false when its time runs out).
inline Event<bool> OnMagnetActive{"OnMagnetActive"};
/// A magnet pickup was taken by the player.
inline Event<> OnMagnetCollect{"OnMagnetCollect"};
/// A power-up was bought: its name and strength.
inline Event<const std::string&, float> OnPowerSelect{"OnPowerSelect"};
/// A bomb went down the hole (after the last gathered thing was taken).
inline Event<> Bombevent{"Bombevent"};
/// A battery went into a battery toy (after it left the collector's list).
inline Event<> OnRedusepoints{"OnRedusepoints"};

} // namespace game_events
} // namespace sinkhole
