#pragma once
/// What the game shows the tools that watch it or play it: the run report and the autopilot. A
/// read-only view in the game's own words, owned by the game, so that the tools never read a
/// component's fields or repeat its tags and store keys themselves: when a component changes, this
/// file changes with it and the tools keep working.
#include <optional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/tag.h"

namespace sinkhole {

class Button;
class GameObject;
class Store;
class Track;
class World;

namespace game_view {

/// The level as its round controller sees it.
struct Level {
    bool present = false;      ///< a round controller is registered
    bool roundStarted = false; ///< the first tap has started the run
    bool finished = false;     ///< the runner has crossed the finish line
    bool winPanelUp = false;   ///< the round controller's win panel is on the screen
    bool losePanelUp = false;  ///< and its lose panel
    bool panelUp() const { return winPanelUp || losePanelUp; }
    /// The button of the panel on the screen (the win panel's if both are), if any.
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
    /// The active on-screen controls that shoot one gathered thing each press, back to front as the
    /// interface lays them out.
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
/// The radius of the runner's hole opening, world units (1 without one); a search of its hierarchy.
float ReadHoleRadius(const Runner& runner);
/// Appends every active thing on the road (outside the runner's own hierarchy) to `out`; `walk` is
/// scratch space kept by the caller so that no frame allocates. Walks the whole scene.
void SightThings(const World& world, const GameObject* runner, std::vector<Thing>& out,
                 std::vector<const GameObject*>& walk);

/// The things on the road, kept from one look to the next: a walk of the whole scene (SightThings)
/// finds them every `refreshLooks` looks (`kRefreshLooks` unless the caller says), after a load and
/// for another runner; the looks between
/// read again only the objects found within the window. Something that appears or turns active
/// between two walks is seen from the next walk on; something swallowed, deactivated or destroyed
/// drops out at once.
class Sight {
public:
    static constexpr int kRefreshLooks = 16;
    explicit Sight(int refreshLooks = kRefreshLooks) : refreshLooks_(refreshLooks) {}
    /// A stretch of the road: the things whose distance along `forward` from `origin` lies within
    /// [from, to].
    struct Window {
        Vec3 origin{0};
        Vec3 forward{0, 0, 1};
        float from = 0, to = 0;
    };
    /// Replaces `out` with the things on the road now, at least those within `watched`, the window a
    /// walk keeps things from for the looks that follow: it should reach further than the caller
    /// looks by what the caller and the things travel in `refreshLooks` looks.
    void Look(const World& world, const GameObject* runner, const Window& watched, std::vector<Thing>& out);

private:
    struct Found {
        Ref<GameObject> object;
        Thing::Kind kind;
        TagId tag; ///< the object's tag when found: a thing retagged is no longer that thing
    };
    void Refresh(const World& world, const GameObject* runner, const Window& watched,
                 std::vector<Thing>& out);
    std::vector<Found> found_;
    std::vector<const GameObject*> walk_;
    const GameObject* runner_ = nullptr;
    int sceneLoads_ = -1;
    int looksSinceWalk_ = 0;
    int refreshLooks_;
};
Progress ReadProgress(const Store& store);
/// The stored coins alone (`ReadProgress(store).coins`) for a look every frame.
std::optional<float> ReadCoins(const Store& store);

} // namespace game_view
} // namespace sinkhole
