/*
 * Turns the JSON of a controller into a ControllerSpec, reporting what it finds wrong to the sink
 * and going on, so one pass can list several problems. Order matters: triggers and states are read
 * first, because the default state and the transitions are checked against the names gathered by
 * then. A problem doesn't always keep its entry out of the spec, so the result is only fit to
 * build from when the sink got nothing. Library::Load insists on that, while the content checker
 * uses even a partial spec to look for clip files.
 */
#include <algorithm>

#include "platform/anim/anim.h"
#include "platform/anim/anim_parse.h"
#include "platform/anim/parse_util.h"

namespace sinkhole::anim_detail {
namespace {

// Only has meaning as a transition's "from"; as a "to" it is looked up like an ordinary state
// name.
constexpr const char* kAnyState = "*";

void ParseTriggers(const nlohmann::json& doc, ControllerSpec& entry, ProblemSink& sink) {
    auto it = doc.find("triggers");
    if (it == doc.end()) return;
    if (!it->is_array()) {
        sink.Add("triggers", "expected a list of trigger names, like [\"Run\", \"Dead\"]");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& t = (*it)[i];
        if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
            sink.Add(Index("triggers", i), "expected a non-empty trigger name");
            continue;
        }
        const std::string name = t.get<std::string>();
        // Triggers are compared by id, not by text, because Controller::FindTrigger searches by
        // hash and returns the first match. A second name with the same id could never be reached.
        const int hash = Animator::StringToHash(name);
        auto same = std::find_if(entry.triggers.begin(), entry.triggers.end(),
                                 [&](const std::string& n) { return Animator::StringToHash(n) == hash; });
        if (same != entry.triggers.end()) {
            sink.Add(Index("triggers", i),
                     *same == name ? "trigger '" + name + "' is declared twice"
                                   : "trigger '" + name + "' has the same id as '" + *same + "'; rename one");
            continue;
        }
        entry.triggers.push_back(name);
    }
}

void ParseState(const nlohmann::json& s, const std::string& place, ControllerSpec& entry, ProblemSink& sink) {
    if (!CheckKeys(s, {"name", "clip", "speed", "loop"}, place, sink)) return;
    StateSpec st;
    // The place starts as states[1] and gains the name once that is known, giving states[1](Run).
    // Problems found after that, and the clip check in Library::Load, then point at the state by
    // name.
    st.place = place;
    if (!ReadName(s, "name", st.name, place, sink)) return;
    st.place = place + "(" + st.name + ")";
    // The state is still added after this problem, so a default or transition naming it draws no
    // second complaint.
    if (st.name == kAnyState)
        sink.Add(Join(place, "name"), "\"*\" stands for any state; choose another name");
    // A state may go without a clip. One with a bad path is reported and keeps st.clip as it was,
    // so later steps do not look for that file.
    if (auto c = s.find("clip"); c != s.end()) {
        if (!c->is_string() || !IsContentRelative(c->get<std::string>()))
            sink.Add(Join(st.place, "clip"),
                     "expected a clip path relative to the content root, like anim/run.clip.json");
        else
            st.clip = c->get<std::string>();
    }
    ReadNumber(s, "speed", st.speed, st.place, sink);
    if (st.speed < 0)
        sink.Add(Join(st.place, "speed"), "expected a speed of 0 or more (1 plays the clip as made)");
    bool loop = false;
    // ReadBool also returns true for an absent key, so contains is tested first. Without it, a
    // state that says nothing about looping would get 0, and Library::Load would override the
    // clip's own loop setting with it.
    if (s.contains("loop") && ReadBool(s, "loop", loop, st.place, sink)) st.loop = loop ? 1 : 0;
    const int hash = Animator::StringToHash(st.name);
    // A state whose id is taken is dropped, since FindState returns the first match for a hash.
    // Indexes into entry.states therefore count accepted states, not positions in the file.
    for (const StateSpec& other : entry.states)
        if (Animator::StringToHash(other.name) == hash) {
            sink.Add(Join(st.place, "name"),
                     other.name == st.name
                         ? "state '" + st.name + "' is declared twice"
                         : "state '" + st.name + "' has the same id as '" + other.name + "'");
            return;
        }
    entry.states.push_back(std::move(st));
}

bool HasState(const ControllerSpec& entry, const std::string& name) {
    return std::any_of(entry.states.begin(), entry.states.end(),
                       [&](const StateSpec& s) { return s.name == name; });
}

std::string StateList(const ControllerSpec& entry) {
    std::string out;
    for (const StateSpec& s : entry.states) {
        if (!out.empty()) out += ", ";
        out += s.name;
    }
    return out;
}

// Needs entry.states and entry.triggers complete. Only a bad shape or a missing name drops the
// transition; after the other problems it is still added, and the reported problem is what stops
// the controller from loading.
void ParseTransition(const nlohmann::json& t, const std::string& place, ControllerSpec& entry,
                     ProblemSink& sink) {
    if (!CheckKeys(t, {"from", "to", "trigger", "exitTime", "duration", "toSelf"}, place, sink)) return;
    TransitionSpec tr;
    tr.place = place;
    // Both names are read, each saying its own problem.
    const bool fromNamed = ReadName(t, "from", tr.from, place, sink);
    const bool toNamed = ReadName(t, "to", tr.to, place, sink);
    const bool named = fromNamed && toNamed;
    if (!named) return;
    if (tr.from != kAnyState && !HasState(entry, tr.from))
        sink.Add(Join(place, "from"),
                 "unknown state '" + tr.from + "'; expected \"*\" (any state) or one of: " + StateList(entry));
    if (!HasState(entry, tr.to))
        sink.Add(Join(place, "to"), "unknown state '" + tr.to + "'; expected one of: " + StateList(entry));
    // The steps rely on short-circuiting: an absent trigger is fine here, a malformed one is
    // reported by ReadName, and only a readable name is looked up among the declared ones.
    if (t.contains("trigger") && ReadName(t, "trigger", tr.trigger, place, sink) &&
        std::find(entry.triggers.begin(), entry.triggers.end(), tr.trigger) == entry.triggers.end())
        sink.Add(Join(place, "trigger"), "trigger '" + tr.trigger + "' is not declared in \"triggers\"");
    // The contains test is needed because ReadNumber returns true for an absent key, and the
    // default left in exitTime must not be judged as if the file had given it.
    if (ReadNumber(t, "exitTime", tr.exitTime, place, sink) && t.contains("exitTime") && tr.exitTime < 0)
        sink.Add(Join(place, "exitTime"), "expected a normalized time of 0 or more (1 is the clip's end)");
    if (ReadNumber(t, "duration", tr.duration, place, sink) && tr.duration < 0)
        sink.Add(Join(place, "duration"), "expected the cross-fade in seconds, 0 or more");
    ReadBool(t, "toSelf", tr.toSelf, place, sink);
    // Tests whether the key is present, not whether it was read well, so a malformed trigger is
    // reported once and not also as missing. An exitTime alone is enough for a named state but not
    // for "*".
    if (tr.from == kAnyState && !t.contains("trigger"))
        sink.Add(place, "a transition from any state (\"*\") needs a \"trigger\"");
    else if (!t.contains("trigger") && !t.contains("exitTime"))
        sink.Add(place, "a transition needs a \"trigger\", an \"exitTime\" or both");
    if (tr.toSelf && tr.from != kAnyState)
        sink.Add(Join(place, "toSelf"), "only transitions from \"*\" take toSelf");
    entry.transitions.push_back(std::move(tr));
}

} // namespace

ControllerSpec ParseControllerSpec(const nlohmann::json& doc, ProblemSink& sink) {
    ControllerSpec entry;
    if (!CheckKeys(doc, {"triggers", "default", "states", "transitions"}, "", sink)) return entry;
    ParseTriggers(doc, entry, sink);
    auto states = doc.find("states");
    // Reading goes on after this problem, so the default and the transitions are still checked,
    // though against an empty list of states.
    if (states == doc.end() || !states->is_array() || states->empty()) {
        sink.Add(
            "states",
            "expected a non-empty list of states [{\"name\": \"Idle\", \"clip\": \"anim/idle.clip.json\"}]");
    } else {
        for (size_t i = 0; i < states->size(); ++i)
            ParseState((*states)[i], Index("states", i), entry, sink);
    }
    if (auto d = doc.find("default"); d != doc.end()) {
        std::string name;
        if (ReadName(doc, "default", name, "", sink)) {
            auto it = std::find_if(entry.states.begin(), entry.states.end(),
                                   [&](const StateSpec& s) { return s.name == name; });
            if (it == entry.states.end())
                sink.Add("default", "unknown state '" + name + "'; expected one of: " + StateList(entry));
            else
                entry.defaultState = static_cast<int>(it - entry.states.begin());
        }
    }
    if (auto tr = doc.find("transitions"); tr != doc.end()) {
        if (!tr->is_array())
            sink.Add("transitions", "expected a list of transitions");
        else
            for (size_t i = 0; i < tr->size(); ++i)
                ParseTransition((*tr)[i], Index("transitions", i), entry, sink);
    }
    return entry;
}

} // namespace sinkhole::anim_detail
