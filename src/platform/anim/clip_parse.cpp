/*
 * Turns a clip's JSON into tracks and sorted events, collecting problems in the sink instead of
 * stopping at the first. The length is read first, since it limits key and event times; track
 * entries then split into one track per channel, whose keys are checked and converted one by one.
 * Success is judged by comparing the sink's count before and after, both for a channel and for the
 * whole clip, so a helper only has to report a problem to make the result be dropped.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/anim/anim_parse.h"
#include "platform/anim/parse_util.h"
#include "platform/core/json_number.h"
#include "platform/core/near_name.h"

namespace sinkhole::anim_detail {
namespace {

// Keeps the length above zero, because playback divides by it for normalized time and loop counts.
constexpr float kMinLength = 0.001f;

// The same text finds the channel in the JSON and names its place in problems.
const char* ChannelKey(Channel c) {
    switch (c) {
    case Channel::Position:
        return "position";
    case Channel::Rotation:
        return "rotation";
    case Channel::Scale:
        return "scale";
    case Channel::Active:
        return "active";
    }
    return "?";
}

const char* ValueExpectation(Channel c) {
    switch (c) {
    case Channel::Position:
        return "[x, y, z] in local units";
    case Channel::Rotation:
        return "Euler angles [x, y, z] in degrees";
    case Channel::Scale:
        return "[x, y, z] or one number";
    case Channel::Active:
        return "true or false";
    }
    return "?";
}

bool ReadVec3(const nlohmann::json& v, Vec3& out) {
    return FloatsFrom(v, std::span(&out[0], 3));
}

// Stores any channel's value in four floats: the active flag as 1 or 0 in x, Euler angles as a
// quaternion, and a single scale number on all three axes, so 2 becomes (2, 2, 2). On false
// nothing is reported here; the caller adds the problem.
bool ReadKeyValue(Channel c, const nlohmann::json& v, Vec4& out) {
    if (c == Channel::Active) {
        if (!v.is_boolean()) return false;
        out = Vec4(v.get<bool>() ? 1.0f : 0.0f, 0, 0, 0);
        return true;
    }
    Vec3 e;
    if (c == Channel::Scale && v.is_number()) {
        const std::optional<float> f = FloatFrom(v);
        if (!f) return false;
        e = Vec3(*f);
    } else if (!ReadVec3(v, e)) {
        return false;
    }
    if (c == Channel::Rotation) {
        const Quat q = QuatFromEuler(e);
        out = Vec4(q.x, q.y, q.z, q.w);
    } else {
        out = Vec4(e, 0);
    }
    return true;
}

/// Finite differences through the neighbours (one-sided at the ends): a curve that passes straight
/// through evenly moving keys stays straight.
void AutoTangents(Track& t) {
    const size_t n = t.times.size();
    t.tangents.assign(n, Vec4(0));
    // A single key has no neighbour to measure against and keeps a zero tangent.
    if (n < 2) return;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i + 1 == n ? n - 1 : i + 1;
        // ReadKey lets only increasing times through, so the divisor is above zero. Times 0, 1, 3
        // with values 0, 2, 6 give 2/1, 6/3 and 4/2, a slope of 2 at all three keys. For rotations
        // this works on quaternion components, which is why the keys must already be turned to one
        // side.
        t.tangents[i] = (t.values[b] - t.values[a]) / (t.times[b] - t.times[a]);
    }
}

constexpr std::array<std::string_view, 2> kCurveNames = {"linear", "smooth"};

/// The curve and tangents of a channel written as an object; its keys, or null (and a problem) when it
/// has none.
const nlohmann::json* ReadChannelShape(const nlohmann::json& entry, Channel channel, const std::string& place,
                                       Track& out, bool& flat, ProblemSink& sink) {
    // The result is not needed here: reading goes on to find further problems, and ParseChannel
    // rejects the channel if the count has grown.
    CheckKeys(entry, {"keys", "curve", "tangents"}, place, sink);
    if (auto c = entry.find("curve"); c != entry.end()) {
        if (*c == "linear")
            out.curve = Curve::Linear;
        else if (*c == "smooth")
            out.curve = Curve::Smooth;
        else
            sink.Add(Join(place, "curve"),
                     "expected \"linear\" or \"smooth\"" +
                         (c->is_string() ? DidYouMean(c->get<std::string>(), kCurveNames) : std::string()));
        if (channel == Channel::Active && out.curve == Curve::Smooth)
            sink.Add(Join(place, "curve"), "the active flag steps from key to key; leave \"curve\" out");
    }
    // Flat only raises a flag, since tangents can be computed only once the keys are read.
    if (auto t = entry.find("tangents"); t != entry.end()) {
        if (*t == "flat")
            flat = true;
        else if (*t != "auto")
            sink.Add(Join(place, "tangents"), "expected \"auto\" or \"flat\"");
    }
    auto k = entry.find("keys");
    if (k == entry.end()) {
        sink.Add(Join(place, "keys"), "missing; expected [[time, value], ...]");
        return nullptr;
    }
    // Points into the entry itself, so it is valid only while the document lives.
    return &*k;
}

/// Appends one [time, value] key to the track; a problem instead when it is not one or its time does not
/// come after the key before and within the clip.
void ReadKey(const nlohmann::json& key, const std::string& place, Channel channel, float length, Track& out,
             ProblemSink& sink) {
    if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
        sink.Add(place, std::string("expected [time, value] with the time in seconds and the value ") +
                            ValueExpectation(channel));
        return;
    }
    const std::optional<float> stored = FloatFrom(key[0]);
    if (!stored || *stored < 0) {
        sink.Add(place, "bad key time " + key[0].dump() + "; expected seconds from 0 to 3.4e38");
        return;
    }
    const float time = *stored;
    // Compared as floats, so two times that differ in the file but round to the same float are
    // refused. The comparison is with the last accepted key: in 0, 2, 1, 1.5 both 1 and 1.5 are
    // reported.
    if (!out.times.empty() && time <= out.times.back()) {
        sink.Add(place, "bad key time " + key[0].dump() + "; key times must increase (the key before is at " +
                            nlohmann::json(out.times.back()).dump() + ")");
        return;
    }
    if (time > length) { // compared as stored: 0.7 is 0.69999999 as a float
        sink.Add(place,
                 "bad key time " + key[0].dump() + "; the clip ends at " + nlohmann::json(length).dump());
        return;
    }
    Vec4 value;
    if (!ReadKeyValue(channel, key[1], value)) {
        sink.Add(Index(place, 1), std::string("expected ") + ValueExpectation(channel));
        return;
    }
    // Keep each rotation on the side of the one before, so the pair turns the short way.
    if (channel == Channel::Rotation && !out.values.empty() && glm::dot(out.values.back(), value) < 0)
        value = -value;
    out.times.push_back(time);
    out.values.push_back(value);
}

/// One channel of a track: an array of [time, value] keys, or an object with the keys and a curve.
bool ParseChannel(const nlohmann::json& entry, Channel channel, const std::string& place, float length,
                  Track& out, ProblemSink& sink) {
    // The sink may already hold problems from elsewhere, so only growth from here on counts
    // against this channel.
    const size_t before = sink.count();
    const nlohmann::json* keys = &entry;
    bool flat = false;
    out.channel = channel;
    if (entry.is_object()) {
        keys = ReadChannelShape(entry, channel, place, out, flat, sink);
        if (!keys) return false;
    }
    const std::string keysPlace = entry.is_object() ? Join(place, "keys") : place;
    if (!keys->is_array() || keys->empty()) {
        sink.Add(keysPlace, "expected a non-empty list of keys [[time, value], ...]");
        return false;
    }
    // Goes on after a bad key so that the others are checked too.
    for (size_t i = 0; i < keys->size(); ++i)
        ReadKey((*keys)[i], Index(keysPlace, i), channel, length, out, sink);
    if (sink.count() != before) return false;
    // Linear and flat curves get zeros, so the tangents have one entry per key in either case.
    if (out.curve == Curve::Smooth && !flat)
        AutoTangents(out);
    else
        out.tangents.assign(out.times.size(), Vec4(0));
    return true;
}

void ParseTrack(const nlohmann::json& entry, const std::string& place, float length, Clip& clip,
                ProblemSink& sink) {
    if (!CheckKeys(entry, {"part", "position", "rotation", "scale", "active"}, place, sink)) return;
    std::string part;
    if (auto p = entry.find("part"); p != entry.end()) {
        // A bad part does not end the reading; the channels are still checked, and the problem
        // makes ParseClip drop the clip.
        if (!p->is_string())
            sink.Add(Join(place, "part"), "expected a path like \"Body/ArmL\" (\"\" is the object)");
        else
            part = p->get<std::string>();
    }
    bool any = false;
    // The fixed order makes the order of tracks independent of the order of keys in the file.
    for (Channel c : {Channel::Position, Channel::Rotation, Channel::Scale, Channel::Active}) {
        auto it = entry.find(ChannelKey(c));
        if (it == entry.end()) continue;
        // Set even if the channel then fails, so a faulty channel does not also bring the
        // complaint that there is none.
        any = true;
        Track t;
        t.part = part;
        if (ParseChannel(*it, c, Join(place, ChannelKey(c)), length, t, sink))
            clip.tracks.push_back(std::move(t));
    }
    if (!any) sink.Add(place, "a track animates at least one of position, rotation, scale, active");
}

// Accepts letters, digits and underscores with no digit in front. The casts are needed because the
// character tests are undefined for negative char values.
bool IsMethodName(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void ParseEvent(const nlohmann::json& entry, const std::string& place, float length, Clip& clip,
                ProblemSink& sink) {
    if (!CheckKeys(entry, {"time", "method", "argument"}, place, sink)) return;
    ClipEvent e;
    auto t = entry.find("time");
    // A missing time and an unreadable one both end up empty and share one message.
    const std::optional<float> time = t == entry.end() ? std::nullopt : FloatFrom(*t);
    if (!time || *time < 0) {
        sink.Add(Join(place, "time"), "expected the event's time in seconds, from 0 to 3.4e38");
        return;
    }
    e.time = *time;
    if (e.time > length) {
        sink.Add(Join(place, "time"),
                 "the event lies beyond the clip's end at " + nlohmann::json(length).dump());
        return;
    }
    auto m = entry.find("method");
    if (m == entry.end() || !m->is_string() || !IsMethodName(m->get<std::string>())) {
        sink.Add(Join(place, "method"), "expected the name of a scene-callable method, like \"Chase\"");
        return;
    }
    e.method = m->get<std::string>();
    if (auto a = entry.find("argument"); a != entry.end()) {
        if (a->is_boolean())
            e.argument = a->get<bool>();
        else if (a->is_number_integer() && a->get<int64_t>() == a->get<int>())
            e.argument = a->get<int>();
        else if (const std::optional<float> f = FloatFrom(*a))
            e.argument = *f;
        else if (a->is_string())
            e.argument = a->get<std::string>();
        else if (!a->is_null())
            sink.Add(Join(place, "argument"),
                     "expected a bool, an int, a float (-3.4e38 to 3.4e38) or a string");
    }
    clip.events.push_back(std::move(e));
}

} // namespace

std::shared_ptr<Clip> ParseClip(const nlohmann::json& doc, ProblemSink& sink) {
    const size_t before = sink.count();
    auto clip = std::make_shared<Clip>();
    clip->file = sink.file();
    if (!CheckKeys(doc, {"length", "loop", "tracks", "events"}, "", sink)) return nullptr;
    float length = -1;
    const bool lengthRead = ReadNumber(doc, "length", length, "", sink);
    ReadBool(doc, "loop", clip->loop, "", sink);
    const bool given = doc.contains("length");
    const bool wellGiven = given && length >= kMinLength;
    // The range message appears only when a number was actually read.
    if (given && lengthRead && !wellGiven)
        sink.Add("length", "expected the clip's length in seconds, at least 0.001");
    // Keys and events are checked against the given length; without one the clip ends at the last.
    const float limit = wellGiven ? length : INFINITY;
    if (auto tracks = doc.find("tracks"); tracks != doc.end()) {
        if (!tracks->is_array())
            sink.Add("tracks", "expected a list of tracks");
        else
            for (size_t i = 0; i < tracks->size(); ++i)
                ParseTrack((*tracks)[i], Index("tracks", i), limit, *clip, sink);
    }
    if (auto events = doc.find("events"); events != doc.end()) {
        if (!events->is_array())
            sink.Add("events", "expected a list of events");
        else
            for (size_t i = 0; i < events->size(); ++i)
                ParseEvent((*events)[i], Index("events", i), limit, *clip, sink);
    }
    if (!given) {
        float last = 0;
        for (const Track& t : clip->tracks)
            last = std::max(last, t.times.back());
        for (const ClipEvent& e : clip->events)
            last = std::max(last, e.time);
        // Held back when there are other problems, since a rejected key may be the very one that
        // would have given the length.
        if (last < kMinLength && sink.count() == before)
            sink.Add("length",
                     "missing; a clip whose keys all lie at 0 needs \"length\" in seconds (at least 0.001)");
        length = last;
    }
    if (sink.count() != before) return nullptr;
    clip->length = length;
    // FireEvents stops at the first event past its step and so depends on this order; the stable
    // sort keeps events at equal times in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

} // namespace sinkhole::anim_detail
