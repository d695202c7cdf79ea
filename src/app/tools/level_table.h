#pragma once
/// The table of the shipped levels: what each holds (track length, finale, items, figures, hazards,
/// battery toys, sockets) and how four players fare on it, each played headless to its result
/// panel: the collecting autopilot, the avoiding autopilot, a player who never steers (taps the
/// middle of the screen every 0.4 s, which starts the run and plays a duel, but shoots at no boss),
/// and the rough autopilot, a player with human limits, once for each of a run of seeds (1 to N):
/// its share of wins is the level's difficulty as a person would meet it.
/// `sinkhole bench --levels-table` prints it; docs/level-authoring.md shows it.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace sinkhole::app {

struct LevelOutcome {
    std::string result = "none"; ///< "win", "lose" or "none" (no panel within the time limit)
    float score = 0;
    std::optional<int> batteries;
    double seconds = 0; ///< game seconds from the load to the panel
};

struct LevelRow {
    int index = 0;
    std::string name;
    float trackLength = 0;
    std::string finale; ///< "duel" or "boss"
    int items = 0, enemies = 0, hazards = 0, toys = 0, sockets = 0;
    LevelOutcome collect, avoid, straight;
    int roughWins = 0, roughPlays = 0; ///< the rough autopilot's wins over its plays, seeds 1 to roughPlays
};

/// The level's contents, read from it loaded and given its first frames; fails when it does not load.
Result<LevelRow> ReadLevelContents(const std::filesystem::path& levels, int index);
/// One headless play of build index `index` until its result panel or `seconds` of game time.
/// `player` is "collect", "avoid", "rough" or "straight" (see `NamedPlayer`); `seed` is the run's.
LevelOutcome PlayLevelAs(const std::filesystem::path& levels, int index, const std::string& player,
                         double seconds, uint64_t seed = 1);
/// Every level of the build list (indexes 1 on) with its plays: one of each player, the rough one
/// with seeds 1 to `roughSeeds`. None, with the located line on `err`, when a level does not load.
std::vector<LevelRow> MeasureLevels(const std::filesystem::path& levels, double seconds, int roughSeeds,
                                    std::ostream& err);
/// As a Markdown table.
void PrintLevelTable(const std::vector<LevelRow>& rows, std::ostream& out);

} // namespace sinkhole::app
