#pragma once
/// Follows a run as it goes: scene loads, level results and the per-level figures of the report, all
/// read through the game's own view (game_view/game_view.h).
#include <cstdint>
#include <optional>
#include <vector>

#include "app/cli/options.h"
#include "platform/core/run_event.h"
#include "platform/core/world.h"

namespace sinkhole::app {

struct LevelEntry {
    int index = 0;
    std::string result = "none"; ///< "win", "lose" or "none"
    std::optional<float> score;
    std::optional<int> collected;
    std::optional<int> batteries;
    std::optional<float> bossHealth;
    float coinsEarned = 0;   ///< coins the level's win converted
    double startSeconds = 0; ///< unscaled
    double gameSeconds = 0;
};

class RunWatch : public RunEventSink {
public:
    explicit RunWatch(World& world) : world_(world) {}
    /// Sees every run event (through the fan-out) before it is written.
    void Emit(const RunEvent& e) override;
    /// After each frame: emits `result` when the registered round controller's panel became active,
    /// and refreshes the current level's figures.
    void AfterFrame();
    /// True when one of `conditions` has been met.
    bool Met(const std::vector<UntilCondition>& conditions) const;
    const std::vector<LevelEntry>& levels() const { return levels_; }
    int loadsSeen() const { return loads_; }

private:
    /// Adds a rise of the stored coins since the last look to the current level when it was won: the
    /// wallet converts the score of a won level, and nothing else raises the total. Looked at from the
    /// finish line on (before it only a purchase changes the total, and it lowers it).
    void NoteCoins();

    World& world_;
    std::vector<LevelEntry> levels_;
    std::vector<int> loadedIndexes_;
    int loads_ = 0;
    bool sawWin_ = false, sawLose_ = false;
    bool winShown_ = false, loseShown_ = false;
    std::optional<float> lastCoins_;
    /// The store's write count when `lastCoins_` was read: unchanged, the coins are too (every frame
    /// from the finish line to the panel asks).
    std::optional<uint64_t> coinsReadAt_;
};

} // namespace sinkhole::app
