#pragma once
/// One level played headless, from its load to its result panel or a limit of game time, with a fresh
/// store: the one way the bench and the level table play a level.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/run/run_watch.h"
#include "platform/core/result.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace sinkhole::app {

/// Makes what plays a level in the session's world: an autopilot, a tapping script.
using LevelPlayer = std::function<std::shared_ptr<InputSource>(World&)>;

struct LevelPlay {
    std::filesystem::path contentRoot;
    std::filesystem::path dataDir; ///< emptied first, so that every play starts from a fresh store
    int index = 1;
    double seconds = 150; ///< game seconds at most
    LevelPlayer player;
    uint64_t seed = 1;           ///< the run's seed (`--seed`): the game's random numbers
    uint32_t profiledStages = 0; ///< the stages whose wall seconds add up (`World::profiledStages`)
};

struct LevelPlayed {
    bool ended = false;              ///< a result panel was shown
    std::optional<LevelEntry> level; ///< the level's figures as the report gives them
    double gameSeconds = 0;          ///< unscaled game seconds played
    double wallSeconds = 0;          ///< from the load on
    double firstSecondsWall = 0;     ///< wall seconds of the first 2 s of game time, the load included
    std::array<double, static_cast<size_t>(Stage::Count)> stageSeconds{}; ///< of the profiled stages
};

/// Plays build index `play.index` until its result panel or `play.seconds`; fails with the session's
/// line when the content or the level does not load.
Result<LevelPlayed> PlayLevel(const LevelPlay& play);

/// The player of that name: "collect", "avoid" or "rough" (the autopilot; `seed` draws the rough
/// player's hand, as `--seed` does), or "straight": taps the middle low on the screen every 0.4 s from
/// 0.5 s on until `seconds`, which starts the run and answers the duel but never steers.
LevelPlayer NamedPlayer(const std::string& name, double seconds, uint64_t seed = 1);

} // namespace sinkhole::app
