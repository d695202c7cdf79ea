#pragma once
/// What the game shows the tools that watch it or play it: the run report and the autopilot. A
/// read-only view in the game's own words, owned by the game, so that the tools never read a
/// component's fields or repeat its tags and store keys themselves: when a component changes, this
/// file changes with it and the tools keep working.
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole {

class Button;
class GameObject;
class Store;
class Track;
class World;

namespace game_view {

enum class Panel { None, Win, Lose };

/// The level as its round controller sees it.
struct Level {
    bool present = false;      ///< a round controller is registered
    bool roundStarted = false; ///< the first tap has started the run
    bool finished = false;     ///< the runner has crossed the finish line
    Panel panel = Panel::None; ///< the result panel on the screen (the win panel if both are)
    bool winPanelUp = false;
    bool losePanelUp = false;
    /// The button of the panel on the screen, if any.
    const Button* panelButton = nullptr;
    std::optional<float> score;      ///< the player's total score
    std::optional<int> collected;    ///< things the collector took in
    std::optional<int> batteries;    ///< gathered things counted at the finish line; none before it
    std::optional<float> bossHealth; ///< the boss's current health; none without a boss
    int ammunition = 0;              ///< gathered things left to shoot or to use as batteries
    /// The duel waits for a tap: its hint or its fight screen is up and no panel is.
    bool duelAwaitsTap = false;
    /// The boss fight is on (a live boss has come down and stands before the runner) and there is
    /// something to shoot.
    bool bossFightOn = false;
    /// The active on-screen controls that shoot one gathered thing each press.
    std::vector<const Button*> shootControls;
};

/// The runner as a player sees it on the screen.
struct Runner {
    const GameObject* self = nullptr;
    const Track* track = nullptr;
    float distance = 0;     ///< along its track, world units
    float offset = 0;       ///< sideways from the track's middle, world units
    float clamp = 0;        ///< the steering range: the offset stays within ±clamp
    float swipeSpeed = 0;   ///< sideways units per unit of pointer movement per second
    float forwardSpeed = 0; ///< units per second along the track (0 when stopped)
    float holeRadius = 1;   ///< of the hole's opening, world units
    bool steerable = false; ///< running, not stopped by the finish or a battery toy
};

/// Something on the road that the hole could swallow or must shun.
struct Thing {
    enum class Kind { Item, Enemy, Bomb, Saw, MagnetPickup };
    Kind kind = Kind::Item;
    Vec3 position{0};
    float scale = 1; ///< the object's own world scale across the road
};

/// The stored progress.
struct Progress {
    std::optional<int> level;
    std::optional<float> coins;
};

Level ReadLevel(const World& world);
std::optional<Runner> ReadRunner(const World& world);
/// Appends every active thing on the road (outside the runner's own hierarchy) to `out`; `walk` is
/// scratch space kept by the caller so that no frame allocates.
void SightThings(const World& world, const GameObject* runner, std::vector<Thing>& out,
                 std::vector<const GameObject*>& walk);
Progress ReadProgress(const Store& store);

} // namespace game_view
} // namespace sinkhole
