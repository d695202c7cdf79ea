#pragma once
/// The autopilot: a bot that plays through the input layer the way a finger would. It taps the level
/// to start a round, steers by pressing, dragging sideways and lifting the pointer, and, on a result
/// panel, presses the panel's button after 1 s. After the finish line it plays the finale as a person
/// would: it taps while the duel waits for a tap and presses the shoot controls while a boss fight is on.
///
/// Steering reads the scene as a player sees it: the objects tagged "Collectible", "Enemy", "Bomb"
/// and "Saw" and the spinning magnet pickups on the road ahead, placed by how far ahead they are and
/// how far to the side of the player's own place on the road, the size of the hole, and how fast the
/// road comes. `collect` swallows what it can (magnets too) and shuns bombs and saws; `avoid` steers
/// clear of everything. Every third physics step of game time it chooses where to head, and every
/// frame it steers towards that. It is deterministic: it reads no clock but the frame's time, and
/// `collect` and `avoid` draw no random numbers.
///
/// `rough` chooses as `collect` does, with a person's limits: it knows only what the main camera
/// shows (nothing past the top of the screen or round a bend out of view), and its hand (RoughHand)
/// acts on each choice 250 ms late, overshoots and wobbles by amounts drawn from the run's seed, from
/// random numbers of its own, so that the game's own sequence is the same whoever plays.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/road_places.h"
#include "app/bot/rough_hand.h"
#include "game_view/game_view.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/track/track.h"

namespace sinkhole::app {

class Autopilot : public InputSource {
public:
    /// `mode` is "collect", "avoid" or "rough"; `seed` draws the rough player's hand.
    Autopilot(World& world, std::string mode, uint64_t seed = 1);
    void Poll(Input& input, double now) override;

private:
    /// Something on the road ahead as the bot sees it.
    struct Sighting {
        float ahead;  ///< world units along the road in front of the player (negative: just behind)
        float side;   ///< world units to the right of the road's middle
        float radius; ///< half its width, world units
        bool wanted;  ///< to be swallowed (else to be kept clear of)
        bool deadly;  ///< a bomb or a saw: kept clear of before anything else
        float worth;  ///< how many items it counts as, to take or to shun
        // Worked out once per choice, the same for every place it weighs (ChooseTarget).
        float weight = 0;               ///< worth and nearness: what it adds or takes away
        float meetTime = 0;             ///< a wanted thing: seconds until it meets the hole's front
        float passFrom = 0, passTo = 0; ///< a hazard: seconds it runs alongside the hole's mouth
        float reach = 0;                ///< how near the hole's middle may come across the road
    };
    /// Works out each sighting's weight, reach and times against the hole's size and the road's speed.
    static void TimeSightings(std::vector<Sighting>& seen, float holeRadius, float forwardSpeed);
    /// The place across the road (within ±`clamp`) to head for, given the player's place `x`, the
    /// hole's radius, the road's speed and the bot's sideways speed (both units per second).
    float ChooseTarget(std::vector<Sighting>& seen, float x, float clamp, float holeRadius,
                       float forwardSpeed, float sideSpeed);

    enum class Finger { Up, Placed, Down };
    void Tap(Input& input, Vec2 pixels, double now, double spacing);
    /// Where the bot taps the level and steers from: the middle, low on the screen.
    static Vec2 LevelPoint(const Input& input);
    /// True while there is no run to steer: a release to send, a result panel, a round not started,
    /// a finale; it deals with those itself.
    bool HandleRound(Input& input, double now);
    /// Taps for the duel, presses the shoot controls for the boss fight.
    void PlayFinale(Input& input, const game_view::Level& level, double now);
    /// Where across the road to steer the runner now: the latest choice, as the rough player's hand
    /// carries it out in that mode (none while no choice is old enough to act on).
    std::optional<float> Heading(const Input& input, const game_view::Runner& runner, double now);
    void Steer(Input& input, const game_view::Runner& runner, double now);
    void LookAhead(const game_view::Runner& runner, const Input& input);
    /// The main camera's view onto a screen of `input`'s size: what a person playing can see.
    struct Screen {
        Mat4 viewProjection{1};
        bool present = false;
    };
    Screen ReadScreen(const Input& input) const;
    void Lift(Input& input);

    World& world_;
    bool collect_;
    std::optional<RoughHand> rough_; ///< the rough player's limits; none for the other modes
    bool releasePending_ = false;
    Vec2 pressedAt_{0};
    double nextTapAllowed_ = 0;
    double panelSeenAt_ = -1;
    int sceneLoads_ = -1;

    Finger finger_ = Finger::Up;
    Vec2 fingerAt_{0};
    std::vector<Sighting> seen_;
    std::vector<game_view::Thing> things_;
    std::vector<float> scores_; ///< of the places ChooseTarget weighs
    RoadPlaces places_;
    // The last choice: where to head, and the step of game time and the load it was made in.
    float target_ = 0;
    int64_t chosenIn_ = -1;
    int chosenInLoad_ = -1;
    game_view::Sight sight_;
};

} // namespace sinkhole::app
