/*
 * Builds the per-level figures of the report from two sources: the scene events that reach Emit,
 * and the state of the game as AfterFrame reads it. A load settles the time of the last entry and,
 * for index 1 and up, opens a new one; AfterFrame then refreshes that entry and records its
 * result. Met answers from what the run has gathered so far.
 */
#include "app/run/run_watch.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game_view/game_view.h"
#include "platform/store/store.h"

namespace sinkhole::app {

void RunWatch::Emit(const RunEvent& e) {
    if (e.type == "scene") {
        const int index = e.fields.value("index", -1);
        ++loads_;
        loadedIndexes_.push_back(index);
        // The button that leaves a won level may convert its score in the frame of the load.
        if (!levels_.empty() && levels_.back().result == "win") NoteCoins();
        // Forgetting the old total makes the first read in the new level a starting point, so a
        // change across the load is not counted as earned.
        lastCoins_.reset();
        coinsReadAt_.reset();
        if (!levels_.empty()) levels_.back().gameSeconds = e.t - levels_.back().startSeconds;
        winShown_ = loseShown_ = false;
        if (index >= 1) {
            LevelEntry entry;
            entry.index = index;
            entry.startSeconds = e.t;
            levels_.push_back(entry);
        }
    }
}

void RunWatch::NoteCoins() {
    const Store* store = world_.Find<Store>();
    if (!store) return;
    if (coinsReadAt_ == store->writeCount()) return;
    coinsReadAt_ = store->writeCount();
    const std::optional<float> coins = game_view::ReadCoins(*store);
    // The first read has nothing to compare with and only sets the mark. From 100 to 130 adds 30;
    // a drop to 80 adds nothing, yet a later 90 then adds 10.
    if (coins && lastCoins_ && *coins > *lastCoins_ && !levels_.empty() && levels_.back().result == "win")
        levels_.back().coinsEarned += *coins - *lastCoins_;
    lastCoins_ = coins;
}

void RunWatch::AfterFrame() {
    const game_view::Level view = game_view::ReadLevel(world_);
    if (!levels_.empty()) {
        LevelEntry& level = levels_.back();
        level.gameSeconds = world_.time.unscaledTime - level.startSeconds;
        // A figure missing from this frame's view leaves the last known one in place.
        if (view.score) level.score = view.score;
        if (view.collected) level.collected = view.collected;
        if (view.batteries) level.batteries = view.batteries;
        if (view.bossHealth) level.bossHealth = view.bossHealth;
    }
    if (view.present) {
        // The first result stands: a lose panel after a win is still emitted but does not change
        // the entry.
        auto report = [&](const char* panel) {
            world_.Emit("result", {{"panel", panel}});
            if (!levels_.empty() && levels_.back().result == "none") levels_.back().result = panel;
        };
        if (view.winPanelUp && !winShown_) {
            sawWin_ = true;
            report("win");
        }
        if (view.losePanelUp && !loseShown_) {
            sawLose_ = true;
            report("lose");
        }
        winShown_ = view.winPanelUp;
        loseShown_ = view.losePanelUp;
    }
    // Coins are earned only once the run is over; until then the store is not read at all.
    if (view.finished || view.panelUp()) NoteCoins();
}

bool RunWatch::Met(const std::vector<UntilCondition>& conditions) const {
    for (const UntilCondition& c : conditions) {
        switch (c.kind) {
        case UntilCondition::Kind::Win:
            if (sawWin_) return true;
            break;
        case UntilCondition::Kind::Lose:
            if (sawLose_) return true;
            break;
        case UntilCondition::Kind::Result:
            if (sawWin_ || sawLose_) return true;
            break;
        case UntilCondition::Kind::Scene:
            if (std::find(loadedIndexes_.begin(), loadedIndexes_.end(), c.value) != loadedIndexes_.end())
                return true;
            break;
        case UntilCondition::Kind::Loads:
            // The load that starts the run is not counted: a value of 2 is met at the third load.
            if (loads_ - 1 >= c.value) return true;
            break;
        }
    }
    return false;
}

} // namespace sinkhole::app
