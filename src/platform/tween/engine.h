#pragma once
// The tween pool and its timelines. Private to the tween module; `Tweens` and the handles front it.
//
// Records stay at their addresses so that a reference to one stays valid while callbacks create others. A
// killed record gets a new generation at once (every handle to it reads as dead) but is cleared and
// reused only when no tween code is on the stack, so a callback may kill anything, itself included.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/tween/drivers.h"
#include "platform/tween/tween.h"

namespace sinkhole {
class World;
}

namespace sinkhole::tween_detail {

inline constexpr uint32_t kNone = ~0u;

enum class Kind : uint8_t { Value, Interval, Sequence };
enum class TargetKind : uint8_t { None, Object, Component };

struct Slot {
    uint32_t index = kNone;
    uint32_t generation = 0;
};

/// One entry of a sequence's timeline: a tween it plays, or a call.
struct SequenceItem {
    double at = 0;
    Slot tween;
    std::function<void()> call;
};

struct Record {
    uint32_t generation = 1;
    bool alive = false;
    bool started = false;
    bool finished = false; ///< reached its end (a sequence's tween: in the current pass)
    bool paused = false;
    bool ignoreTimeScale = false;
    bool delayDone = false;
    Kind kind = Kind::Value;
    TargetKind targetKind = TargetKind::None;
    LoopType loopType = LoopType::Restart;
    int loops = 1; ///< −1 endless; 0 is taken as 1
    int completedLoops = 0;
    int begunPass = -1; ///< sequences: the last pass whose start was reached
    uint32_t parent = kNone;
    double duration = 0; ///< one loop; a sequence's timeline length
    double delay = 0;
    double delayElapsed = 0;
    double elapsed = 0;   ///< seconds of the own timeline played, loops included, delay excluded
    double lastStart = 0; ///< sequences: where the last tween went, for Join
    EaseSpec ease;
    HandleId target;
    std::unique_ptr<Driver> driver;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete;
    std::vector<SequenceItem> items; ///< sequences: sorted by `at`, insertion order for ties
    /// Sequences: how many leading items the forward walk of a pass has nothing left to do for (calls,
    /// dead tweens, finished tweens). Only a seek of the children (a rewind, a backward pass, completing)
    /// makes a finished child play again, and it starts the count over.
    size_t settled = 0;
};

/// The records by index. Each is allocated on its own, so that it stays where it is while the pool
/// grows, and an index reaches it in one load (every timeline walk indexes several times per entry).
class RecordPool {
public:
    Record& operator[](size_t i) { return *records_[i]; }
    const Record& operator[](size_t i) const { return *records_[i]; }
    size_t size() const { return records_.size(); }
    void emplace_back() { records_.push_back(std::make_unique<Record>()); }

private:
    std::vector<std::unique_ptr<Record>> records_;
};

class Engine {
public:
    explicit Engine(World& world) : world_(world) {}

    World& world() const { return world_; }
    /// The live record of a handle, or null.
    Record* Find(uint32_t index, uint32_t generation);
    const Record* Find(uint32_t index, uint32_t generation) const;
    Slot Create(Kind kind, double duration, std::unique_ptr<Driver> driver, Ease ease);
    Tween HandleOf(Slot s) { return Tween(this, s.index, s.generation); }
    Sequence SequenceOf(Slot s) { return Sequence(this, s.index, s.generation); }

    void Update(float scaledSeconds, float unscaledSeconds);
    void Kill(uint32_t index, bool complete);
    int KillAll();
    int ActiveCount() const;
    void MakeFrom(uint32_t index);

    // Building sequences; each logs and refuses what cannot work.
    void Adopt(uint32_t sequence, const Tween& tween, double at, bool join);
    void AddInterval(uint32_t sequence, double seconds);
    void AddCall(uint32_t sequence, double at, std::function<void()> fn);

private:
    // Timelines (engine.cpp, sequence.cpp). The Advance functions move a record to `e` seconds of its
    // own timeline, running the callbacks passed; they return false once it stopped (died or finished).
    bool Start(uint32_t i);
    bool Advance(uint32_t i, double e);
    bool AdvanceTween(uint32_t i, double e);
    bool AdvanceSequence(uint32_t i, double e);
    bool RunPass(uint32_t i, int pass, double from, double to, bool fresh);
    bool AdvanceChildren(uint32_t i, double upTo);
    bool Settled(const SequenceItem& item) const;
    void SeekChildren(uint32_t i, double position);
    void RewindChildren(uint32_t i);
    /// Moves without callbacks (rewinds, backward passes, completing by kill).
    void Seek(uint32_t i, double e);
    bool Finish(uint32_t i);
    void CompleteNow(uint32_t i);

    bool Write(uint32_t i, float fraction);
    /// Runs the record's callback `fn`, if set; false once the record died. Most records set none of
    /// theirs, and every update asks: the test of an empty callback stays here, inline.
    bool Call(uint32_t i, std::function<void()> Record::*fn, const char* name) {
        const Record& r = pool_[i];
        return r.*fn ? CallSet(i, fn, name) : r.alive;
    }
    bool CallSet(uint32_t i, std::function<void()> Record::*fn, const char* name);
    bool CallItem(uint32_t i, size_t item);
    bool Alive(uint32_t i, uint32_t generation) const {
        return pool_[i].alive && pool_[i].generation == generation;
    }
    bool TargetGone(const Record& r) const;
    const Component* Owner(const Record& r) const;
    double Span(const Record& r) const;
    float FractionAt(const Record& r, int loop, double local) const;
    void KillRecord(uint32_t i);
    void ReclaimIfIdle();

    World& world_;
    RecordPool pool_;
    std::vector<uint32_t> free_;
    std::vector<Slot> running_;  ///< top-level records being updated
    std::vector<Slot> incoming_; ///< created since the last update began; join at the next one
    std::vector<uint32_t> dying_;
    int depth_ = 0; ///< tween code on the stack: callbacks running, an update walking
};

} // namespace sinkhole::tween_detail
