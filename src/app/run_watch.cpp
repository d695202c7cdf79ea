/*
 * Keeps the tally of a run: which scenes were loaded, how each level went and whether a stop
 * condition has come true. Emit opens an entry for a loaded level, AfterFrame refreshes the newest
 * entry from the live game objects and spots result panels, and Met answers from what both have
 * gathered.
 */
#include "app/run_watch.h"

#include <algorithm>

#include "flow/hole_manager.h"
#include "pickups/collector.h"
#include "player/player_scaler.h"

namespace sinkhole::app {

void RunWatch::Emit(const RunEvent& e) {
    if (e.type == "scene") {
        const int index = e.fields.value("index", -1);
        ++loads_;
        loadedIndexes_.push_back(index);
        if (!levels_.empty()) levels_.back().gameSeconds = e.t - levels_.back().startSeconds;
        winShown_ = loseShown_ = false;
        // Scene 0 and an event without an index (-1) count as loads but get no level entry.
        if (index >= 1) {
            LevelEntry entry;
            entry.index = index;
            entry.startSeconds = e.t;
            levels_.push_back(entry);
        }
    }
}

void RunWatch::AfterFrame() {
    const double now = world_.time.unscaledTime;
    if (!levels_.empty()) {
        LevelEntry& level = levels_.back();
        level.gameSeconds = now - level.startSeconds;
        if (const PlayerScaler* scaler = PlayerScaler::Instance.get()) level.score = scaler->TotalScore;
        if (const Collector* collector = Collector::instance.get()) level.collected = collector->TakenIn;
    }
    HoleManager* round = HoleManager::Instance.get();
    if (!round) return;
    const GameObject* win = round->Win_Panel.get();
    const GameObject* lose = round->Lose_Panel.get();
    const bool winNow = win && win->activeInHierarchy();
    const bool loseNow = lose && lose->activeInHierarchy();
    auto report = [&](const char* panel) {
        world_.Emit("result", {{"panel", panel}});
        // The first panel decides the level: a lose after a win is still emitted, but the entry
        // stays at win.
        if (!levels_.empty() && levels_.back().result == "none") levels_.back().result = panel;
    };
    if (winNow && !winShown_) {
        sawWin_ = true;
        report("win");
    }
    if (loseNow && !loseShown_) {
        sawLose_ = true;
        report("lose");
    }
    // Comparing with the frame before reports a panel when it appears, not on each frame it stays
    // open.
    winShown_ = winNow;
    loseShown_ = loseNow;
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
            if (std::find(loadedIndexes_.begin(), loadedIndexes_.end(), c.value) != loadedIndexes_.end()) return true;
            break;
        case UntilCondition::Kind::Loads:
            // The first load starts the run and is not counted, so a value of 2 is met by the
            // third scene event.
            if (loads_ - 1 >= c.value) return true;
            break;
        }
    }
    return false;
}

} // namespace sinkhole::app
