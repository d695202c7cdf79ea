// Sequences: a linear timeline of tweens and calls, played pass by pass (one pass per loop).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/fault.h"
#include "platform/core/world.h"
#include "platform/tween/engine.h"

namespace sinkhole::tween_detail {
namespace {
struct PlacedTween {
    double at;
    Slot tween;
};
PlacedTween Placed(const SequenceItem& item) {
    return {item.at, item.tween};
}
} // namespace

bool Engine::AdvanceSequence(uint32_t i, double e) {
    Record& r = pool_[i];
    const uint32_t generation = r.generation;
    if (!r.started && !Start(i)) return false;
    const bool endless = r.loops < 0;
    const int loops = std::max(1, r.loops);
    const double length = r.duration;
    if (length <= 0) {
        // Only calls at 0 and zero-length tweens: every pass ends at once (one per update when endless).
        const int passes = endless ? 1 : loops - r.completedLoops;
        for (int p = 0; p < passes; ++p) {
            const int pass = r.completedLoops;
            r.begunPass = pass;
            if (!RunPass(i, pass, 0, 0, true)) return false;
            r.completedLoops = pass + 1;
            if (!endless && r.completedLoops >= loops) return Finish(i);
            if (!Call(i, &Record::onStepComplete, "tween OnStepComplete")) return false;
        }
        return Call(i, &Record::onUpdate, "tween OnUpdate");
    }
    if (!endless) e = std::min(e, loops * length);
    while (true) {
        const int pass = r.completedLoops;
        const double passStart = pass * length;
        if (e < passStart) break;
        const double from = std::max(r.elapsed - passStart, 0.0);
        // Within rounding of its end a pass counts as ended, and then runs to its very end, so that
        // calls placed at the end of the timeline are not lost to the rounding of frame times.
        const bool ends = e - passStart >= length - 1e-9;
        const double to = ends ? length : e - passStart;
        const bool fresh = r.begunPass < pass;
        r.begunPass = pass;
        if (!RunPass(i, pass, from, to, fresh)) return false;
        if (!ends) {
            r.elapsed = e;
            break;
        }
        r.completedLoops = pass + 1;
        r.elapsed = r.completedLoops * length;
        if (!endless && r.completedLoops >= loops) return Finish(i);
        if (!Call(i, &Record::onStepComplete, "tween OnStepComplete")) return false;
    }
    return Alive(i, generation) && Call(i, &Record::onUpdate, "tween OnUpdate");
}

// Plays one pass from `from` to `to` seconds of the pass. Calls fire as the playhead reaches them
// (a fresh pass includes its first instant), each after the tweens that start before it have caught up.
bool Engine::RunPass(uint32_t i, int pass, double from, double to, bool fresh) {
    Record& r = pool_[i];
    const uint32_t generation = r.generation;
    const bool backward = r.loopType == LoopType::Yoyo && pass % 2 == 1;
    if (fresh && pass > 0 && r.loopType == LoopType::Restart) RewindChildren(i);
    if (!Alive(i, generation)) return false;
    if (!backward) {
        // Calls before `from` are passed over, so the walk starts at the first item at `from` or later.
        const auto first = std::lower_bound(r.items.begin(), r.items.end(), from,
                                            [](const SequenceItem& x, double t) { return x.at < t; });
        for (size_t j = static_cast<size_t>(first - r.items.begin()); j < r.items.size(); ++j) {
            const SequenceItem& item = r.items[j];
            if (item.tween.index != kNone) continue;
            if (item.at > to) break;
            if (item.at < from || (item.at == from && !fresh)) continue;
            if (!AdvanceChildren(i, item.at) || !CallItem(i, j)) return false;
        }
        return AdvanceChildren(i, to);
    }
    // Backward (a yoyo's odd pass): the playhead runs from the end to the start.
    const double head = r.duration - from, tail = r.duration - to;
    for (size_t j = r.items.size(); j-- > 0;) {
        const SequenceItem& item = r.items[j];
        if (item.tween.index != kNone) continue;
        if (item.at < tail) break;
        if (item.at > head || (item.at == head && !fresh)) continue;
        SeekChildren(i, item.at);
        if (!CallItem(i, j)) return false;
    }
    SeekChildren(i, tail);
    return Alive(i, generation);
}

bool Engine::Settled(const SequenceItem& item) const {
    return item.tween.index == kNone || !Alive(item.tween.index, item.tween.generation) ||
           pool_[item.tween.index].finished;
}

bool Engine::AdvanceChildren(uint32_t i, double upTo) {
    const uint32_t generation = pool_[i].generation;
    // The settled items ahead are passed over: nothing in them would run.
    for (size_t j = pool_[i].settled; j < pool_[i].items.size(); ++j) {
        // The place and the tween only, by value (the children's callbacks run meanwhile); the call
        // an entry may hold is not copied: these walks run every frame.
        const auto [at, tween] = Placed(pool_[i].items[j]);
        if (tween.index == kNone) {
            if (j == pool_[i].settled) ++pool_[i].settled;
            continue;
        }
        if (at > upTo) break;
        if (Alive(tween.index, tween.generation)) {
            Record& c = pool_[tween.index];
            if (c.finished) {
            } else if (TargetGone(c)) {
                KillRecord(tween.index);
            } else {
                const double local = std::min(upTo - at, Span(c)) - c.delay;
                if (local >= 0 && !(c.started && local <= c.elapsed)) {
                    Advance(tween.index, local);
                    if (!Alive(i, generation)) return false;
                }
            }
        }
        if (j == pool_[i].settled && Settled(pool_[i].items[j])) ++pool_[i].settled;
    }
    return true;
}

void Engine::SeekChildren(uint32_t i, double position) {
    pool_[i].settled = 0;
    for (size_t j = pool_[i].items.size(); j-- > 0;) {
        const auto [at, tween] = Placed(pool_[i].items[j]);
        if (tween.index == kNone || !Alive(tween.index, tween.generation)) continue;
        Record& c = pool_[tween.index];
        if (!c.started || TargetGone(c)) continue;
        Seek(tween.index, std::clamp(position - at, 0.0, Span(c)) - c.delay);
    }
}

// A restarting pass puts its tweens back to their start values (last first), keeping the start
// values they read; their start callbacks do not run again.
void Engine::RewindChildren(uint32_t i) {
    pool_[i].settled = 0;
    for (size_t j = pool_[i].items.size(); j-- > 0;) {
        const Slot tween = pool_[i].items[j].tween;
        if (tween.index == kNone || !Alive(tween.index, tween.generation)) continue;
        Record& c = pool_[tween.index];
        if (!c.started || TargetGone(c)) continue;
        Seek(tween.index, 0);
        c.begunPass = -1;
    }
}

bool Engine::CallItem(uint32_t i, size_t item) {
    Record& r = pool_[i];
    const uint32_t generation = r.generation;
    if (!r.items[item].call) return true;
    std::function<void()> f = std::move(r.items[item].call);
    ++depth_;
    RunGuarded(Owner(r), "sequence callback", f);
    --depth_;
    if (!Alive(i, generation)) return false;
    r.items[item].call = std::move(f);
    return true;
}

namespace {
void InsertSorted(std::vector<SequenceItem>& items, SequenceItem item) {
    auto at = std::upper_bound(items.begin(), items.end(), item.at,
                               [](double t, const SequenceItem& x) { return t < x.at; });
    items.insert(at, std::move(item));
}
} // namespace

void Engine::Adopt(uint32_t sequence, const Tween& tween, double at, bool join) {
    Record& s = pool_[sequence];
    Record* c = Find(tween.index_, tween.generation_);
    const char* problem = nullptr;
    if (!c)
        problem = "the tween is not alive";
    else if (c == &s)
        problem = "a sequence cannot hold itself";
    else if (c->parent != kNone)
        problem = "the tween already belongs to a sequence";
    else if (c->started)
        problem = "the tween has already started; append tweens right after creating them";
    else if (s.started)
        problem = "the sequence has already started; fill it before the next tween update";
    if (problem) {
        world_.log.Warning(std::string("sequence: cannot add a tween: ") + problem);
        return;
    }
    if (c->loops < 0) {
        world_.log.Warning("sequence: a tween with endless loops plays one loop inside a sequence");
        c->loops = 1;
    }
    if (join) at = s.lastStart;
    c->parent = sequence;
    c->delayElapsed = 0;
    InsertSorted(s.items, SequenceItem{at, Slot{tween.index_, tween.generation_}, {}});
    s.lastStart = at;
    s.duration = std::max(s.duration, at + Span(*c));
}

void Engine::AddInterval(uint32_t sequence, double seconds) {
    Record& s = pool_[sequence];
    if (s.started) {
        world_.log.Warning("sequence: cannot add an interval after the sequence has started");
        return;
    }
    s.duration += std::max(0.0, seconds);
}

void Engine::AddCall(uint32_t sequence, double at, std::function<void()> fn) {
    Record& s = pool_[sequence];
    if (s.started) {
        world_.log.Warning("sequence: cannot add a callback after the sequence has started");
        return;
    }
    at = std::max(0.0, at);
    InsertSorted(s.items, SequenceItem{at, Slot{}, std::move(fn)});
    s.duration = std::max(s.duration, at);
}

} // namespace sinkhole::tween_detail
