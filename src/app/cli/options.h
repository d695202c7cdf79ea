#pragma once
/// The options shared by `play`, `run` and `shot`, parsed from the command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace sinkhole::app {

/// One stop condition of `--until`.
struct UntilCondition {
    enum class Kind { Win, Lose, Result, Scene, Loads } kind;
    int value = 0; ///< the build index of scene=N, the count of loads=K
};

struct RunOptions {
    std::filesystem::path dataDir;
    std::filesystem::path contentRoot;
    int width = 540;
    int height = 960;
    std::optional<int> scene;
    std::optional<std::filesystem::path> input;
    std::optional<std::string> autopilot; ///< "collect", "avoid" or "rough"
    double seconds = 300;
    std::vector<UntilCondition> until;
    std::optional<std::filesystem::path> log;
    std::optional<std::filesystem::path> events;
    std::optional<std::filesystem::path> report;
    uint64_t seed = 1;
    bool strict = false;
    /// False when `seconds` is the default (a replay then plays to its end, however long).
    bool secondsGiven = false;
    std::optional<std::filesystem::path> record; ///< play: write the session as a replay
    std::optional<std::filesystem::path> replay; ///< run, play: play a recorded session back
    bool force = false;                          ///< replay even when the content differs
    bool watch = false;                          ///< play: reload the level when a content file changes
};

/// "540x960" into width and height; nullopt when malformed or not positive.
std::optional<std::pair<int, int>> ParseSize(const std::string& text);
/// "win,scene=3,loads=2" into conditions; the message names the bad item.
Result<std::vector<UntilCondition>> ParseUntil(const std::string& text);
/// `$XDG_DATA_HOME/sinkhole`, else `~/.local/share/sinkhole`.
std::filesystem::path DefaultDataDir();
/// Where the web page's packed content lies in emscripten's file system (the `.data` file's folders).
inline constexpr const char* kPackedLevels = "/sinkhole/levels";
inline constexpr const char* kPackedAssets = "/sinkhole/assets";
/// The source tree's `levels/` folder, where the binary was built from; in a web build, the packed
/// folder when there is one (the page), else the source tree (the node runner sees the host's files).
std::filesystem::path DefaultLevelsDir();
/// The source tree's `assets/` folder (the sound recipes, the font of the web page), or as above.
std::filesystem::path DefaultAssetsDir();

} // namespace sinkhole::app
