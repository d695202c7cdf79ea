/*
 * Plays a controller's state machine on an object's parts. Binding turns the loaded controller
 * into a per-animator runtime: part references, trigger flags, fade poses and event bindings,
 * indexed the way the shared controller data is. A frame's advance then takes at most one
 * transition, moves the state's time, writes the sampled pose and last fires the clip events that
 * the step passed. Handlers may call back into the animator during that last step, so entering a
 * state bumps a generation counter that ends the event pass, and a rebind is put off until the
 * advance is done.
 */
#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/anim/library.h"
#include "platform/anim/runtime.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {
using namespace anim_detail;

namespace {

const std::string kNoState;

std::string Label(const Animator& a) {
    return "Animator on '" + a.gameObject().name() + "'";
}

// Follows the path one name at a time: "Body/ArmL" looks up "Body" under the root, then "ArmL"
// under that. An empty path gives the root itself, and a name that is not found gives null.
Transform* FindPart(Transform& root, const std::string& path) {
    Transform* t = &root;
    size_t start = 0;
    while (t && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        t = t->Find(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return t;
}

/// Reports an unknown name or id once per animator.
void WarnOnce(const Animator& a, AnimatorRuntime& r, int id, const char* kind, const std::string& name) {
    for (int w : r.warned)
        if (w == id) return;
    r.warned.push_back(id);
    a.world().log.Warning(Label(a) + ": " + r.controller->file + " has no " + kind + " " +
                          (name.empty() ? "with id " + std::to_string(id) : "'" + name + "'"));
}

// Takes the parts' poses as they stand now, so a fade that interrupts another starts from the
// blended pose and does not jump.
void Snapshot(AnimatorRuntime& r) {
    for (size_t i = 0; i < r.parts.size(); ++i)
        if (Transform* t = r.parts[i].get())
            r.fadeFrom[i] = {t->localPosition(), t->localRotation(), t->localScale()};
}

// The snapshot must come before the new state writes a pose. A fade of zero or less cuts at once
// and also ends a fade that was running.
void Enter(AnimatorRuntime& r, int state, float fadeSeconds) {
    if (fadeSeconds > 0) {
        Snapshot(r);
        r.fading = true;
        r.fade = 0;
        r.fadeDuration = fadeSeconds;
    } else {
        r.fading = false;
    }
    r.state = state;
    r.time = 0;
    // Lets events at time 0 fire on the first advance, although the step's start is otherwise
    // excluded.
    r.entered = true;
    // Counts re-entering the same state too, which a comparison of state indices would miss.
    ++r.generation;
}

// The time is not wrapped, so a looping state goes on past 1: 5 seconds in a 2 second state give
// 2.5.
double Normalized(const AnimatorRuntime& r) {
    return r.time / r.controller->states[r.state].length;
}

/// At most one transition per update: any-state ones first, then the state's own, in file order.
void EvaluateTransitions(AnimatorRuntime& r) {
    const Controller& c = *r.controller;
    auto fire = [&r](const Transition& t) {
        // Only the trigger of the transition taken is used up; other set triggers stay set for
        // later updates.
        if (t.trigger >= 0) r.triggers[t.trigger] = 0;
        Enter(r, t.to, t.duration);
    };
    for (const Transition& t : c.anyState) {
        // Without this, an any-state transition with no trigger would restart its own target on
        // every update.
        if (t.to == r.state && !t.toSelf) continue;
        if (t.trigger >= 0 && !r.triggers[t.trigger]) continue;
        fire(t);
        return;
    }
    const State& st = c.states[r.state];
    for (uint32_t i = st.firstTransition; i < st.firstTransition + st.transitionCount; ++i) {
        const Transition& t = c.transitions[i];
        if (t.trigger >= 0 && !r.triggers[t.trigger]) continue;
        // Uses the time reached by the previous update, before this frame's step is added. In a
        // looping state an exit time of 0.9 stays satisfied in later passes, since the time keeps
        // growing.
        if (t.exitTime >= 0 && Normalized(r) < t.exitTime) continue;
        fire(t);
        return;
    }
}

// Writes only the parts this state's clip has tracks for; others keep the pose they had. Below a
// weight of 1 the result lies between the snapshot taken on entering and the sampled value, so
// 0.25 is a quarter of the way to the new clip.
void ApplyPose(AnimatorRuntime& r, const State& st, float clipTime, float weight) {
    const std::vector<Track>& tracks = st.clip->tracks;
    for (size_t k = 0; k < tracks.size(); ++k) {
        const uint16_t part = st.trackParts[k];
        Transform* tr = r.parts[part].get();
        if (!tr) continue;
        const Track& track = tracks[k];
        const Vec4 v = track.Sample(clipTime, r.segments[k]);
        const PartPose& from = r.fadeFrom[part];
        switch (track.channel) {
        case Channel::Position:
            tr->SetLocalPosition(weight < 1 ? glm::mix(from.position, Vec3(v), weight) : Vec3(v));
            break;
        case Channel::Rotation: {
            // Tracks store x, y, z, w, while the quaternion constructor takes w first.
            const Quat q(v.w, v.x, v.y, v.z);
            tr->SetLocalRotation(weight < 1 ? glm::slerp(from.rotation, q, weight) : q);
            break;
        }
        case Channel::Scale:
            tr->SetLocalScale(weight < 1 ? glm::mix(from.scale, Vec3(v), weight) : Vec3(v));
            break;
        case Channel::Active: {
            // The flag steps: the new state's value applies at once, also during a fade.
            const bool on = v.x > 0.5f;
            if (tr->gameObject().activeSelf() != on) tr->gameObject().SetActive(on);
            break;
        }
        }
    }
}

} // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& t) {
    using ByName = void (Animator::*)(const std::string&);
    t.Name("Animator")
        .Field("controller", &Animator::controller)
        .Rule(kControllerRule)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", static_cast<ByName>(&Animator::SetTrigger))
        .Method("ResetTrigger", static_cast<ByName>(&Animator::ResetTrigger))
        .Method("Play", static_cast<ByName>(&Animator::Play))
        .Method("Rebind", &Animator::Rebind);
}

// Builds the runtime aside and installs it only when complete, so a failed attempt leaves no
// half-bound state. After a failure, later calls return at once without logging the error again,
// until Rebind clears the flag.
bool Animator::Bind() {
    if (bindFailed_) return false;
    bindFailed_ = true; // until the binding below succeeds
    Animation* module = world().Find<Animation>();
    if (!module) {
        world().log.Error(Label(*this) + ": this world has no animation module; call InstallAnimation(world, "
                                         "contentRoot) when setting it up");
        return false;
    }
    if (controller.empty()) {
        world().log.Error(Label(*this) + ": no controller set; set \"controller\" to a file like "
                                         "anim/enemy.controller.json");
        return false;
    }
    const Library::ControllerResult& loaded = module->library_->GetController(controller);
    if (!loaded) {
        world().log.Error(Label(*this) + ": " + loaded.error().LinesRootCauseFirst().front());
        return false;
    }
    auto r = std::make_unique<AnimatorRuntime>();
    const Controller& c = **loaded;
    r->controller = *loaded;
    r->parts.resize(c.parts.size());
    r->fadeFrom.resize(c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
        if (Transform* t = FindPart(transform(), c.parts[i]))
            r->parts[i] = Ref<Transform>(t);
        else
            world().log.Warning(Label(*this) + ": no part '" + c.parts[i] + "' below the object (named by " +
                                c.file + "); its tracks are skipped");
    }
    size_t tracks = 0;
    // One list of search positions serves every state, so it is sized for the clip with the most
    // tracks.
    for (const State& st : c.states)
        if (st.clip) tracks = std::max(tracks, st.clip->tracks.size());
    r->segments.assign(tracks, 0);
    r->triggers.assign(c.triggerNames.size(), 0);
    r->events.reserve(c.eventCount);
    // The order must be states first, then their clip's events, because a state's firstEvent
    // indexes this list. Two states that share a clip get separate bindings.
    for (const State& st : c.states)
        if (st.clip)
            for (const ClipEvent& e : st.clip->events) {
                Binding b;
                b.object = Ref<GameObject>(gameObject());
                b.method = e.method;
                b.argument = e.argument;
                r->events.push_back(std::move(b));
            }
    r->state = c.defaultState;
    rt_ = std::move(r);
    bindFailed_ = false;
    return true;
}

void Animator::Rebind() {
    if (advancing_) {
        rebindRequested_ = true; // a clip event asked: the runtime it walks must live until it returns
        return;
    }
    // Clearing the failure flag lets Bind try again, for example after the controller field was
    // changed. Current state, triggers and fade are lost with the runtime.
    rt_.reset();
    bindFailed_ = false;
}

void Animator::SetTrigger(const std::string& name) {
    SetTriggerTo(StringToHash(name), name, true);
}
void Animator::SetTrigger(int id) {
    SetTriggerTo(id, {}, true);
}
void Animator::ResetTrigger(const std::string& name) {
    SetTriggerTo(StringToHash(name), name, false);
}
void Animator::ResetTrigger(int id) {
    SetTriggerTo(id, {}, false);
}

// The lookup goes by id alone; the name serves only the warning. A set trigger stays set until a
// transition takes it or it is reset.
void Animator::SetTriggerTo(int id, const std::string& name, bool set) {
    if (!EnsureBound()) return;
    const int index = rt_->controller->FindTrigger(id);
    if (index < 0) return WarnOnce(*this, *rt_, id, "trigger", name);
    rt_->triggers[static_cast<size_t>(index)] = set ? 1 : 0;
}

bool Animator::IsTriggerSet(int id) const {
    // A query may bind the animator first, hence the cast on a const method.
    if (!const_cast<Animator*>(this)->EnsureBound()) return false;
    const int index = rt_->controller->FindTrigger(id);
    return index >= 0 && rt_->triggers[static_cast<size_t>(index)];
}

void Animator::Play(const std::string& stateName) {
    PlayState(StringToHash(stateName), stateName);
}
void Animator::Play(int stateHash) {
    PlayState(stateHash, {});
}

void Animator::PlayState(int hash, const std::string& name) {
    if (!EnsureBound()) return;
    const int index = rt_->controller->FindState(hash);
    if (index < 0) return WarnOnce(*this, *rt_, hash, "state", name);
    // Cuts without a fade and starts from time 0, even if the state is already playing.
    Enter(*rt_, index, 0);
}

const std::string& Animator::currentStateName() const {
    if (!const_cast<Animator*>(this)->EnsureBound()) return kNoState;
    return rt_->controller->states[static_cast<size_t>(rt_->state)].name;
}

int Animator::currentStateHash() const {
    if (!const_cast<Animator*>(this)->EnsureBound()) return 0;
    return rt_->controller->states[static_cast<size_t>(rt_->state)].hash;
}

float Animator::normalizedTime() const {
    if (!const_cast<Animator*>(this)->EnsureBound()) return 0;
    return static_cast<float>(Normalized(*rt_));
}

// Unlike the state queries, this does not bind; an unbound animator is simply not in transition.
bool Animator::isInTransition() const {
    return rt_ && rt_->fading;
}
bool Animator::isBound() const {
    return rt_ != nullptr;
}

void Animator::OnEnable() {
    if (Animation* m = world().Find<Animation>()) m->Register(*this);
}

void Animator::OnDisable() {
    if (Animation* m = world().Find<Animation>()) m->Unregister(*this);
}

void Animator::Advance(float seconds) {
    if (!EnsureBound()) return;
    advancing_ = true;
    AnimatorRuntime& r = *rt_;
    // A negative animator speed counts as 0, so it holds the pose. The fade runs on this step,
    // while the state's own speed scales only its clip time: 0.02 s at speed 2 with a state speed
    // of 0.5 moves the fade by 0.04 and the clip by 0.02.
    const float step = seconds * std::max(speed, 0.0f);
    EvaluateTransitions(r);
    const State& st = r.controller->states[static_cast<size_t>(r.state)];
    const double t0 = r.time;
    const double t1 = t0 + static_cast<double>(step) * st.speed;
    const bool first = r.entered;
    // The time and the entered flag are stored before events fire. A handler that calls Play sets
    // both anew, and storing them afterwards would overwrite that.
    r.time = t1;
    r.entered = false;
    float weight = 1;
    if (r.fading) {
        r.fade += step;
        if (r.fade >= r.fadeDuration)
            r.fading = false;
        else
            weight = r.fade / r.fadeDuration;
    }
    if (st.clip) {
        // A clip that does not loop holds its last pose, while the stored time runs on so that
        // exit times beyond 1 can still be reached.
        const double clipTime =
            st.loop ? WrapTime(t1, static_cast<double>(st.length)) : std::min<double>(t1, st.length);
        // The pose goes first, so handlers see the parts where this frame puts them.
        ApplyPose(r, st, static_cast<float>(clipTime), weight);
        if (!st.clip->events.empty()) FireEvents(r, st, t0, t1, first);
    }
    advancing_ = false;
    // Rebind frees the runtime that r and st refer to, so nothing may use them after this.
    if (rebindRequested_) {
        rebindRequested_ = false;
        Rebind();
    }
}

// Fires the events after t0 up to and including t1. Leaving out t0 keeps an event on the border of
// two frames from firing twice; the first step after entering includes it.
void Animator::FireEvents(AnimatorRuntime& r, const State& st, double t0, double t1, bool first) {
    const std::vector<ClipEvent>& events = st.clip->events;
    const uint32_t generation = r.generation;
    // A handler may jump to another state, disable or destroy this animator: then the pass ends.
    auto fire = [&](size_t i) {
        r.events[st.firstEvent + i].Invoke();
        return r.generation == generation && isActiveAndEnabled() && !destroyPending() && !rebindRequested_;
    };
    auto due = [&](double at) { return (at > t0 || (first && at >= t0)) && at <= t1; };
    if (!st.loop) {
        // The events are sorted by time, so the first one past t1 ends the search.
        for (size_t i = 0; i < events.size() && events[i].time <= t1; ++i)
            if (due(events[i].time) && !fire(i)) return;
        return;
    }
    const double length = st.length;
    const double lastPass = std::floor(t1 / length);
    // Visits each pass the step touches, so a long step fires an event once per loop. With length
    // 1, t0 = 0.9, t1 = 2.1 and an event at 0.5, the candidates are 0.5, 1.5 and 2.5, and only 1.5
    // fires.
    for (double pass = std::floor(t0 / length); pass <= lastPass; ++pass) {
        for (size_t i = 0; i < events.size(); ++i) {
            const double at = pass * length + events[i].time;
            if (at > t1) break;
            if (due(at) && !fire(i)) return;
        }
    }
}

} // namespace sinkhole
