/*
 * Builds runtime controllers from parsed specs and caches them together with the clips they use.
 * GetController calls Load on a miss; Load parses the file, fetches each state's clip through
 * GetClip and replaces names with indexes. The first problem ends a load, so a controller is
 * handed out only when it and its clips were read without any. Results stay for the life of the
 * Library, so a file changed on disk is not read again.
 */
#include "platform/anim/library.h"

#include <algorithm>

#include "platform/anim/anim.h"
#include "platform/anim/anim_parse.h"

namespace sinkhole::anim_detail {
namespace fs = std::filesystem;

namespace {
ContentProblem Problem(std::string file, std::string place, std::string message) {
    return ContentProblem{std::move(file), std::move(place), std::move(message)};
}

// Gives each distinct part path one index, shared by all states of the controller. If one clip
// moves Body and Arm and the next only Arm, the parts are 0 and 1 and the second clip's track also
// gets 1.
uint16_t PartIndex(Controller& c, const std::string& path) {
    auto it = std::find(c.parts.begin(), c.parts.end(), path);
    if (it != c.parts.end()) return static_cast<uint16_t>(it - c.parts.begin());
    c.parts.push_back(path);
    return static_cast<uint16_t>(c.parts.size() - 1);
}

// Expects a spec parsed without problems. An undeclared trigger would get the index one past the
// last, and an unknown target would leave out.to at its default.
Transition Link(const TransitionSpec& t, const ControllerSpec& entry) {
    Transition out;
    for (size_t i = 0; i < entry.states.size(); ++i)
        if (entry.states[i].name == t.to) out.to = static_cast<int>(i);
    if (!t.trigger.empty())
        out.trigger = static_cast<int>(std::find(entry.triggers.begin(), entry.triggers.end(), t.trigger) -
                                       entry.triggers.begin());
    out.exitTime = t.exitTime;
    out.duration = t.duration;
    out.toSelf = t.toSelf;
    return out;
}
} // namespace

int Controller::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

int Controller::FindTrigger(int hash) const {
    for (size_t i = 0; i < triggerHashes.size(); ++i)
        if (triggerHashes[i] == hash) return static_cast<int>(i);
    return -1;
}

const Library::ClipResult& Library::GetClip(const std::string& path) {
    // References handed out stay valid as the cache grows, because an unordered_map does not move
    // its elements when it rehashes.
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::vector<ContentProblem> problems;
    ProblemSink sink(path, problems);
    std::shared_ptr<const Clip> clip;
    if (auto doc = ReadJsonFile(root_ / path, sink)) clip = ParseClip(*doc, sink);
    // When the file can't be read, ReadJsonFile has added a problem, so the null clip is not
    // stored as a success.
    ClipResult r = problems.empty() ? ClipResult(std::move(clip)) : ClipResult(Fail(problems.front()));
    return clips_.emplace(path, std::move(r)).first->second;
}

Library::ControllerResult Library::Load(const std::string& path) {
    if (!IsContentRelative(path))
        return Fail(Problem(path, "file",
                            "expected a controller path relative to the content root, like "
                            "anim/enemy.controller.json"));
    std::vector<ContentProblem> problems;
    ProblemSink sink(path, problems);
    auto doc = ReadJsonFile(root_ / path, sink);
    std::optional<ControllerSpec> entry;
    if (doc) entry = ParseControllerSpec(*doc, sink);
    if (!problems.empty() || !entry)
        return Fail(problems.empty() ? Problem(path, "file", "unreadable") : problems.front());

    auto c = std::make_shared<Controller>();
    c->file = path;
    c->defaultState = entry->defaultState;
    c->triggerNames = entry->triggers;
    for (const std::string& t : entry->triggers)
        c->triggerHashes.push_back(Animator::StringToHash(t));
    // States are added in spec order, one for each, which keeps defaultState and the targets set
    // by Link valid as indexes.
    for (const StateSpec& s : entry->states) {
        State st;
        st.name = s.name;
        st.hash = Animator::StringToHash(s.name);
        st.speed = s.speed;
        if (!s.clip.empty()) {
            std::error_code ec;
            if (!fs::is_regular_file(root_ / s.clip, ec))
                return Fail(Problem(path, s.place + ".clip", "clip file '" + s.clip + "' does not exist"));
            const ClipResult& clip = GetClip(s.clip);
            if (!clip) return Fail(DependentProblem(path, s.place + ".clip", clip.error()));
            st.clip = *clip;
            st.length = st.clip->length;
            st.loop = st.clip->loop;
            // trackParts runs parallel to the clip's tracks: entry i is the controller part that
            // track i drives.
            for (const Track& t : st.clip->tracks)
                st.trackParts.push_back(PartIndex(*c, t.part));
            // Events are numbered across all states, so each state owns a range. Clips with 2 and
            // 3 events start at 0 and 2, and eventCount ends at 5. A clip used by two states gets
            // two ranges.
            st.firstEvent = c->eventCount;
            c->eventCount += static_cast<uint32_t>(st.clip->events.size());
        }
        // The state's own setting wins over the clip's; a negative value means the file gave none.
        if (s.loop >= 0) st.loop = s.loop == 1;
        c->states.push_back(std::move(st));
    }
    // Groups the transitions by source state, so each state needs just a start and a count. With
    // states Idle and Run and transitions from Run, Idle, Run, Idle gets start 0 and count 1, Run
    // start 1 and count 2. File order is kept within a state.
    for (size_t i = 0; i < c->states.size(); ++i) {
        State& st = c->states[i];
        st.firstTransition = static_cast<uint32_t>(c->transitions.size());
        for (const TransitionSpec& t : entry->transitions)
            if (t.from == st.name) c->transitions.push_back(Link(t, *entry));
        st.transitionCount = static_cast<uint32_t>(c->transitions.size()) - st.firstTransition;
    }
    // These belong to no state's range. The parser reports a state named "*", so the loop above
    // cannot have linked them as well.
    for (const TransitionSpec& t : entry->transitions)
        if (t.from == "*") c->anyState.push_back(Link(t, *entry));
    return std::shared_ptr<const Controller>(std::move(c));
}

const Library::ControllerResult& Library::GetController(const std::string& path) {
    if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
    return controllers_.emplace(path, Load(path)).first->second;
}

} // namespace sinkhole::anim_detail
