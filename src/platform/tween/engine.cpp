/*
 * Runs the tween pool: it creates records, moves them along their timelines, writes values through
 * their drivers, runs callbacks and recycles the dead. New slots wait in incoming_ until the next
 * Update, which advances top-level records and drops those that have gained a parent. Setters and
 * callbacks may kill records, so the steps that run them report whether to go on, and callers stop
 * on false. KillRecord only retires a record; ReclaimIfIdle clears it once depth_ is zero.
 */
#include "platform/tween/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/fault.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sinkhole::tween_detail {

Record* Engine::Find(uint32_t index, uint32_t generation) {
    // The bound check must come first because Alive indexes the pool unchecked; it also turns away
    // kNone.
    if (index >= pool_.size() || !Alive(index, generation)) return nullptr;
    return &pool_[index];
}

const Record* Engine::Find(uint32_t index, uint32_t generation) const {
    if (index >= pool_.size() || !Alive(index, generation)) return nullptr;
    return &pool_[index];
}

Slot Engine::Create(Kind kind, double duration, std::unique_ptr<Driver> driver, Ease ease) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<uint32_t>(pool_.size());
        pool_.emplace_back();
    }
    Record& r = pool_[i];
    r.alive = true;
    r.kind = kind;
    r.duration = std::max(0.0, duration);
    r.driver = std::move(driver);
    r.ease.ease = ease;
    // A reused record keeps the generation raised by its last kill, so handles to the previous
    // occupant do not match.
    const Slot s{i, r.generation};
    incoming_.push_back(s);
    return s;
}

bool Engine::TargetGone(const Record& r) const {
    switch (r.targetKind) {
    case TargetKind::None:
        return false;
    case TargetKind::Object: {
        const GameObject* o = detail::ObjectOf(r.target);
        // An object waiting to be destroyed already counts as gone, so its tween stops before the
        // object disappears.
        return !o || o->destroyPending();
    }
    case TargetKind::Component: {
        const auto* c =
            static_cast<const Component*>(HandleTable::Lookup(r.target, HandleTable::Kind::Component));
        return !c || c->destroyPending();
    }
    }
    return false;
}

const Component* Engine::Owner(const Record& r) const {
    if (r.targetKind != TargetKind::Component) return nullptr;
    return static_cast<const Component*>(HandleTable::Lookup(r.target, HandleTable::Kind::Component));
}

double Engine::Span(const Record& r) const {
    // An endless tween counts as a single loop here. A delay of 0.5 with three loops of 2 seconds
    // spans 6.5.
    return r.delay + r.duration * std::max(1, r.loops);
}

float Engine::FractionAt(const Record& r, int loop, double local) const {
    // A loop without length is at its end at once. On odd yoyo loops the fraction is mirrored, so
    // a quarter of the way through loop 1 gives 0.75.
    const float f = r.duration > 0 ? static_cast<float>(std::clamp(local / r.duration, 0.0, 1.0)) : 1.0f;
    return r.loopType == LoopType::Yoyo && loop % 2 == 1 ? 1 - f : f;
}

bool Engine::Write(uint32_t i, float fraction) {
    Record& r = pool_[i];
    if (!r.driver) return true;
    try {
        r.driver->Apply(fraction, r.ease);
        return true;
    } catch (const std::exception& e) {
        // A setter that throws (its object is gone) would throw on every frame: the tween ends here.
        ReportFault(Owner(r), "tween setter", e.what());
    } catch (...) {
        ReportFault(Owner(r), "tween setter", "unknown exception");
    }
    KillRecord(i);
    return false;
}

bool Engine::CallSet(uint32_t i, std::function<void()> Record::*fn, const char* name) {
    Record& r = pool_[i];
    const uint32_t generation = r.generation;
    // Moved out while it runs, so that the callback may replace it or kill its tween safely.
    std::function<void()> f = std::move(r.*fn);
    // While depth_ is raised, a record killed by the callback is not cleared, so r stays usable
    // afterwards.
    ++depth_;
    RunGuarded(Owner(r), name, f);
    --depth_;
    // The callback goes back only if the record is still the same live one and no replacement was
    // set during the call.
    if (Alive(i, generation) && !(r.*fn)) r.*fn = std::move(f);
    return Alive(i, generation);
}

bool Engine::Start(uint32_t i) {
    Record& r = pool_[i];
    r.started = true;
    // Stretches the sequence to cover its children as they are now: a child at 1 second spanning 3
    // makes it at least 4 seconds long.
    if (r.kind == Kind::Sequence)
        for (const SequenceItem& item : r.items)
            if (const Record* c = Find(item.tween.index, item.tween.generation))
                r.duration = std::max(r.duration, item.at + Span(*c));
    if (r.driver) {
        try {
            r.driver->ReadStart();
        } catch (const std::exception& e) {
            ReportFault(Owner(r), "tween getter", e.what());
            KillRecord(i);
            return false;
        }
    }
    return Call(i, &Record::onStart, "tween OnStart");
}

bool Engine::Advance(uint32_t i, double e) {
    return pool_[i].kind == Kind::Sequence ? AdvanceSequence(i, e) : AdvanceTween(i, e);
}

bool Engine::AdvanceTween(uint32_t i, double e) {
    Record& r = pool_[i];
    if (!r.started && !Start(i)) return false;
    const bool endless = r.loops < 0;
    const int loops = std::max(1, r.loops);
    e = std::min(e, endless ? std::numeric_limits<double>::infinity() : loops * r.duration);
    // Loops ended by this move. A zero-length loop ends at once: all of them, or one per update.
    int ended;
    if (r.duration > 0)
        ended = static_cast<int>(std::floor(e / r.duration + 1e-9));
    else
        ended = endless ? r.completedLoops + 1 : loops;
    if (!endless) ended = std::min(ended, loops);
    // A large step still ends each loop in turn, writing its end value and reporting it. With
    // loops of 1 second, a move from 0 to 2.5 ends two loops and then writes the third at 0.5.
    while (r.completedLoops < ended) {
        const int loop = r.completedLoops++;
        // The last loop is left to the branch below, where Finish runs onUpdate before
        // onStepComplete.
        if (!endless && r.completedLoops == loops) break;
        if (!Write(i, FractionAt(r, loop, r.duration))) return false;
        if (!Call(i, &Record::onStepComplete, "tween OnStepComplete")) return false;
    }
    r.elapsed = std::max(r.elapsed, e);
    if (!endless && r.completedLoops >= loops) {
        if (!Write(i, FractionAt(r, loops - 1, r.duration))) return false;
        return Finish(i);
    }
    const int loop = r.completedLoops;
    if (!Write(i, FractionAt(r, loop, r.duration > 0 ? e - loop * r.duration : r.duration))) return false;
    return Call(i, &Record::onUpdate, "tween OnUpdate");
}

// The end of the last loop: the value is written; the last callbacks run.
bool Engine::Finish(uint32_t i) {
    if (!Call(i, &Record::onUpdate, "tween OnUpdate")) return false;
    if (!Call(i, &Record::onStepComplete, "tween OnStepComplete")) return false;
    // Set before onComplete, so a completing Kill from inside that callback finds the record
    // finished and does not complete it twice.
    pool_[i].finished = true;
    if (!Call(i, &Record::onComplete, "tween OnComplete")) return false;
    // A child stays alive after finishing because its sequence may rewind and play it again. The
    // result is false either way, since the record has stopped.
    if (pool_[i].parent == kNone) KillRecord(i);
    return false;
}

void Engine::Seek(uint32_t i, double e) {
    Record& r = pool_[i];
    // Before Start the driver has not read its start value, so there is nothing to restore.
    if (!r.started) return;
    const int loops = r.loops < 0 ? std::numeric_limits<int>::max() : std::max(1, r.loops);
    e = std::clamp(e, 0.0, r.duration * std::max(1, r.loops));
    int loop = r.duration > 0 ? static_cast<int>(std::floor(e / r.duration + 1e-9)) : 0;
    // Keeps the very end inside the last loop: two loops of 1 second sought to 2 give loop 1 at
    // local 1, not a third loop at 0.
    loop = std::min(loop, loops - 1);
    const double local = e - loop * r.duration;
    r.elapsed = e;
    r.completedLoops = loop;
    r.finished = false;
    if (r.kind == Kind::Sequence) {
        r.begunPass = loop;
        // On a backward pass the children are placed at the mirrored time: 1 second into a 4
        // second pass is position 3.
        const bool backward = r.loopType == LoopType::Yoyo && loop % 2 == 1;
        SeekChildren(i, backward ? r.duration - local : local);
    } else {
        Write(i, FractionAt(r, loop, local));
    }
}

void Engine::CompleteNow(uint32_t i) {
    Record& r = pool_[i];
    const uint32_t generation = r.generation;
    if (r.finished || TargetGone(r)) return;
    if (!r.started && !Start(i)) return;
    const int loops = std::max(1, r.loops);
    if (r.kind == Kind::Sequence) {
        // An even number of yoyo loops comes to rest at the start, so completing two loops seeks
        // the children to 0.
        const bool backward = r.loopType == LoopType::Yoyo && (loops - 1) % 2 == 1;
        r.completedLoops = loops - 1;
        SeekChildren(i, backward ? 0 : r.duration);
    } else if (!Write(i, FractionAt(r, loops - 1, r.duration))) {
        return;
    }
    // Moving the children runs setters, which may have killed this record.
    if (!Alive(i, generation)) return;
    if (!Call(i, &Record::onStepComplete, "tween OnStepComplete")) return;
    pool_[i].finished = true;
    Call(i, &Record::onComplete, "tween OnComplete");
}

void Engine::KillRecord(uint32_t i) {
    Record& r = pool_[i];
    if (!r.alive) return;
    r.alive = false;
    // Raising the generation makes existing handles and slots stale immediately, while the
    // contents stay until reclaimed.
    ++r.generation;
    for (const SequenceItem& item : r.items)
        if (item.tween.index != kNone && Alive(item.tween.index, item.tween.generation))
            KillRecord(item.tween.index);
    dying_.push_back(i);
}

void Engine::ReclaimIfIdle() {
    if (depth_ > 0) return;
    for (uint32_t i : dying_) {
        const uint32_t generation = pool_[i].generation;
        pool_[i] = Record{};
        // A fresh Record starts at generation 1, so without restoring the count old handles could
        // match the next occupant.
        pool_[i].generation = generation;
        free_.push_back(i);
    }
    dying_.clear();
}

void Engine::Kill(uint32_t index, bool complete) {
    if (index >= pool_.size() || !pool_[index].alive) return;
    const uint32_t generation = pool_[index].generation;
    if (complete) {
        // Write runs setters without raising depth_ itself, so it is held here to stop a nested
        // kill from clearing the record in use.
        ++depth_;
        CompleteNow(index);
        --depth_;
    }
    // Completing may already have killed the record, so it is checked again by generation.
    if (Alive(index, generation)) KillRecord(index);
    ReclaimIfIdle();
}

int Engine::KillAll() {
    int killed = 0;
    for (uint32_t i = 0; i < pool_.size(); ++i) {
        // Children die with their sequence and are not counted separately.
        if (!pool_[i].alive || pool_[i].parent != kNone) continue;
        KillRecord(i);
        ++killed;
    }
    ReclaimIfIdle();
    return killed;
}

int Engine::ActiveCount() const {
    int n = 0;
    for (size_t i = 0; i < pool_.size(); ++i)
        if (const Record& r = pool_[i]; r.alive && r.parent == kNone && !TargetGone(r)) ++n;
    return n;
}

void Engine::Update(float scaledSeconds, float unscaledSeconds) {
    ++depth_;
    // Tweens created by callbacks during the walk go to incoming_ and first move in the next
    // update, so n stays fixed.
    running_.insert(running_.end(), incoming_.begin(), incoming_.end());
    incoming_.clear();
    size_t kept = 0;
    const size_t n = running_.size();
    for (size_t j = 0; j < n; ++j) {
        const Slot s = running_[j];
        Record& r = pool_[s.index];
        if (!Alive(s.index, s.generation) || r.parent != kNone) continue;
        if (TargetGone(r)) {
            KillRecord(s.index);
            continue;
        }
        if (!r.paused) {
            double dt = r.ignoreTimeScale ? unscaledSeconds : scaledSeconds;
            if (!r.delayDone) {
                r.delayElapsed += dt;
                // Time left over from the delay goes into the first step: with a delay of 0.5, 0.4
                // already waited and a step of 0.25, the tween starts 0.15 in.
                dt = r.delayElapsed - r.delay;
                r.delayDone = dt >= 0;
            }
            if (r.delayDone) Advance(s.index, r.elapsed + dt);
        }
        // Checked again because callbacks may have killed the record or given it a parent.
        // Compacting in place is possible because kept does not pass j, so no unread slot is
        // overwritten.
        if (Alive(s.index, s.generation) && r.parent == kNone) running_[kept++] = s;
    }
    running_.resize(kept);
    --depth_;
    ReclaimIfIdle();
}

void Engine::MakeFrom(uint32_t index) {
    Record& r = pool_[index];
    // Intervals and sequences have no driver to reverse, and a started tween has already read its
    // start value.
    if (!r.driver || r.started) {
        world_.log.Warning("tween From(): only a value tween that has not started can become a from-tween");
        return;
    }
    try {
        r.driver->MakeFrom();
    } catch (const std::exception& e) {
        ReportFault(Owner(r), "tween From", e.what());
        KillRecord(index);
        ReclaimIfIdle();
    }
}

} // namespace sinkhole::tween_detail
