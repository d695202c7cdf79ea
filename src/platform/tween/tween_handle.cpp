// The handle side of tweens: every call looks its record up and does nothing on a dead handle.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/tween/engine.h"

namespace sinkhole {

using tween_detail::Engine;
using tween_detail::Kind;
using tween_detail::Record;
using tween_detail::TargetKind;

namespace {
// A handle with no engine and one whose record is gone both come back as null, so callers need
// only one test before they touch the record.
Record* Look(Engine* engine, uint32_t index, uint32_t generation) {
    return engine ? engine->Find(index, generation) : nullptr;
}
} // namespace

// Ease and shape are replaced as a pair, so a later call leaves nothing of the earlier shape
// behind.
Tween& Tween::SetEase(Ease ease, const EaseShape& shape) {
    if (Record* r = Look(engine_, index_, generation_)) r->ease = {ease, shape};
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Record* r = Look(engine_, index_, generation_)) {
        // A parent means the tween already sits in a sequence, where an endless child is refused:
        // SetLoops(-1) there logs a warning and stores 1.
        if (loops < 0 && r->parent != tween_detail::kNone) {
            engine_->world().log.Warning("tween SetLoops: a tween inside a sequence cannot loop without end");
            loops = 1;
        }
        // Any negative count is folded to -1, so -5 and -1 are the same request; zero and positive
        // counts are stored as given.
        r->loops = loops < 0 ? -1 : loops;
        r->loopType = type;
    }
    return *this;
}

// Once the tween has started the call changes nothing. Negative and NaN delays fail the comparison
// and become 0.
Tween& Tween::SetDelay(float seconds) {
    if (Record* r = Look(engine_, index_, generation_); r && !r->started)
        r->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (Record* r = Look(engine_, index_, generation_)) r->ignoreTimeScale = ignoreTimeScale;
    return *this;
}

// There is one slot per event, so a second call replaces the first function instead of adding to
// it. The same holds for the three setters below.
Tween& Tween::OnStart(std::function<void()> fn) {
    if (Record* r = Look(engine_, index_, generation_)) r->onStart = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (Record* r = Look(engine_, index_, generation_)) r->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (Record* r = Look(engine_, index_, generation_)) r->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (Record* r = Look(engine_, index_, generation_)) r->onComplete = std::move(fn);
    return *this;
}

// MakeFrom takes only the index, which cannot tell a stale handle from a live one, so the
// generation has to be checked first.
Tween& Tween::From() {
    if (Look(engine_, index_, generation_)) engine_->MakeFrom(index_);
    return *this;
}

// Both overloads write the same target field, so the kind must change together with the handle.
// The last call wins.
Tween& Tween::SetTarget(GameObject& object) {
    if (Record* r = Look(engine_, index_, generation_)) {
        r->targetKind = TargetKind::Object;
        r->target = object.handle();
    }
    return *this;
}

Tween& Tween::SetTarget(Component& component) {
    if (Record* r = Look(engine_, index_, generation_)) {
        r->targetKind = TargetKind::Component;
        r->target = component.handle();
    }
    return *this;
}

Tween& Tween::Pause() {
    if (Record* r = Look(engine_, index_, generation_)) r->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (Record* r = Look(engine_, index_, generation_)) r->paused = false;
    return *this;
}

void Tween::Kill(bool complete) {
    if (Look(engine_, index_, generation_)) engine_->Kill(index_, complete);
}

// The cast selects the const lookup. A record can still be found after it has finished, so finding
// it is not enough to call the tween active.
bool Tween::IsActive() const {
    const Record* r = engine_ ? static_cast<const Engine*>(engine_)->Find(index_, generation_) : nullptr;
    return r && !r->finished;
}

// A paused tween is still active but not playing, which is the one difference from IsActive.
bool Tween::IsPlaying() const {
    const Record* r = engine_ ? static_cast<const Engine*>(engine_)->Find(index_, generation_) : nullptr;
    return r && !r->finished && !r->paused;
}

// A dead handle gives 0, the same value as a new sequence with nothing in it, so test IsActive to
// tell them apart.
float Tween::Duration() const {
    const Record* r = engine_ ? static_cast<const Engine*>(engine_)->Find(index_, generation_) : nullptr;
    return r ? static_cast<float>(r->duration) : 0.0f;
}

// The sequence's present duration is the start position: with 2 seconds already in it, the tween
// is placed at 2, and in an empty sequence at 0.
Sequence& Sequence::Append(Tween tween) {
    if (Record* r = Look(engine_, index_, generation_)) engine_->Adopt(index_, tween, r->duration, false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Look(engine_, index_, generation_)) engine_->AddInterval(index_, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (Record* r = Look(engine_, index_, generation_)) engine_->AddCall(index_, r->duration, std::move(fn));
    return *this;
}

// Passes position 0 like Insert(0, tween); only the final true tells the engine that this is a
// join.
Sequence& Sequence::Join(Tween tween) {
    if (Look(engine_, index_, generation_)) engine_->Adopt(index_, tween, 0, true);
    return *this;
}

// A negative position is raised to 0, so Insert(-1, tween) places the tween at the very start.
Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (Look(engine_, index_, generation_))
        engine_->Adopt(index_, tween, atSeconds > 0 ? atSeconds : 0, false);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (Look(engine_, index_, generation_)) engine_->AddCall(index_, atSeconds, std::move(fn));
    return *this;
}

} // namespace sinkhole
