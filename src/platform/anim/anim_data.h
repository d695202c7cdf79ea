#pragma once
// The loaded forms of clips and controllers, shared (read-only) by every animator that plays them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"

namespace sinkhole::anim_detail {

enum class Channel : uint8_t { Position, Rotation, Scale, Active };
enum class Curve : uint8_t { Linear, Smooth };

/// Keys of one channel of one part. Rotations are quaternions stored as (x, y, z, w), each key turned
/// to the same hemisphere as the one before, so that neighbouring keys interpolate the short way.
struct Track {
    std::string part; ///< path from the animated object, "" for the object itself
    Channel channel = Channel::Position;
    Curve curve = Curve::Linear;
    std::vector<float> times;   ///< strictly increasing, seconds
    std::vector<Vec4> values;   ///< xyz for position and scale, a quaternion for rotation, x for active
    std::vector<Vec4> tangents; ///< per key, value per second; used by smooth curves

    /// The value at `t` seconds: the first key's before it, the last key's after it.
    Vec4 Sample(float t) const;
    /// The same, starting the search for the keys around `t` at `segment` (the index of the later key,
    /// as the last call left it): playing forward, the keys are the same or the next ones.
    Vec4 Sample(float t, uint32_t& segment) const;
};

/// `std::fmod(t, length)` to the bit, for the playing time of a looping clip (asked of every animator
/// every frame): the remainder is exact, so one fused multiply-add with the right count of whole loops
/// gives it, and dividing finds that count or one more.
double WrapTime(double t, double length);

struct ClipEvent {
    float time = 0;
    std::string method;
    Value argument;
};

struct Clip {
    std::string file;
    float length = 1;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<ClipEvent> events; ///< sorted by time, file order among equal times
};

struct TransitionSpec {
    std::string from; ///< "*" for any state
    std::string to;
    std::string trigger;   ///< empty: none
    float exitTime = -1;   ///< normalized time, negative: none
    float duration = 0.1f; ///< seconds of the cross-fade
    bool toSelf = false;   ///< an any-state transition may restart the state it is in
    std::string place;
};

struct StateSpec {
    std::string name;
    std::string clip; ///< empty: a state without motion
    float speed = 1;
    int loop = -1; ///< -1: as the clip says, else 0 or 1
    std::string place;
};

/// A controller file as written, before its clips are loaded.
struct ControllerSpec {
    std::vector<std::string> triggers;
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    int defaultState = 0;
};

struct Transition {
    int to = 0;
    int trigger = -1; ///< index into the controller's triggers, -1: none
    float exitTime = -1;
    float duration = 0;
    bool toSelf = false;
};

struct State {
    std::string name;
    int hash = 0;
    std::shared_ptr<const Clip> clip; ///< null: no motion
    float speed = 1;
    bool loop = false;
    float length = 1;                 ///< seconds that count as one pass (1 without a clip)
    std::vector<uint16_t> trackParts; ///< per clip track, the controller part it drives
    uint32_t firstEvent = 0;          ///< index of its first event in an animator's event bindings
    uint32_t firstTransition = 0, transitionCount = 0;
};

struct Controller {
    std::string file;
    std::vector<State> states;
    std::vector<std::string> triggerNames;
    std::vector<int> triggerHashes;
    std::vector<Transition> anyState;    ///< checked first, in file order
    std::vector<Transition> transitions; ///< the states' own, grouped by state, in file order
    std::vector<std::string> parts;      ///< every part path any clip names, once
    uint32_t eventCount = 0;
    int defaultState = 0;

    int FindState(int hash) const;
    int FindTrigger(int hash) const;
};

} // namespace sinkhole::anim_detail
