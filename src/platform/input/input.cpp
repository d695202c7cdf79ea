/*
 * Turns raw pointer, touch and key events into one consistent state per frame. The feeding calls
 * only append to a queue; BeginFrame clears the last frame's flags, polls the sources, shows the
 * new events to the observer, applies the queue and publishes the touch list and axes, in that
 * order. Events that may not share a frame with what was already applied stay in the queue for the
 * next one. Touches keep their own states, and the primary finger is also passed through the mouse
 * code, so both views change together.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {

// One bad dimension replaces both, so 0x960 becomes 540x960. The width must be positive because
// PublishFrame divides by it.
Input::Input(Log* log, InputSettings settings) : log_(log), settings_(settings) {
    if (settings_.screenWidth <= 0 || settings_.screenHeight <= 0) {
        Warn("input: screen size must be positive; using 540x960");
        settings_.screenWidth = 540;
        settings_.screenHeight = 960;
    }
    queue_.reserve(64);
    waiting_.reserve(64);
    touches_.reserve(10);
    frameTouches_.reserve(10);
}

void Input::Warn(std::string_view what) const {
    // Messages are compared by their full text, so asking for button 3 and then button 4 gives two
    // warnings, while asking for button 3 every frame gives one. The text is remembered even when
    // there is no log.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.emplace_back(what);
    if (log_) log_->Warning(what);
}

// --- queries ---------------------------------------------------------------------------------------

bool Input::GetMouseButtonDown(int button) const {
    if (button < 0 || button >= kMouseButtons) {
        Warn("input: mouse buttons are 0, 1 and 2; asked for " + std::to_string(button));
        return false;
    }
    return mouse_.down[button];
}

bool Input::GetMouseButton(int button) const {
    if (button < 0 || button >= kMouseButtons) {
        Warn("input: mouse buttons are 0, 1 and 2; asked for " + std::to_string(button));
        return false;
    }
    return mouse_.held[button];
}

bool Input::GetMouseButtonUp(int button) const {
    if (button < 0 || button >= kMouseButtons) {
        Warn("input: mouse buttons are 0, 1 and 2; asked for " + std::to_string(button));
        return false;
    }
    return mouse_.up[button];
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return axes_.x;
    if (name == "Mouse Y") return axes_.y;
    Warn("input: unknown axis '" + std::string(name) + "' (known: \"Mouse X\", \"Mouse Y\")");
    return 0;
}

const Touch& Input::GetTouch(int index) const {
    // Static, so the returned reference stays valid after the call. A reference to a real touch
    // points into frameTouches_ and lasts only until the next BeginFrame rebuilds that list.
    static const Touch kNone{};
    if (index < 0 || index >= touchCount()) {
        Warn("input: GetTouch index out of range; check touchCount() first");
        return kNone;
    }
    return frameTouches_[static_cast<size_t>(index)];
}

const Touch* Input::FindTouch(int fingerId) const {
    // At most one entry can match: a repeated begin of a live finger becomes a move, and a finger
    // that lifted in this frame has its new touch held back by MustWait.
    for (const Touch& t : frameTouches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

KeyId Input::ResolveKey(std::string_view name) const {
    const KeyId id = KeyIdOf(name);
    // The invalid id is still returned; the key queries then read false for it through InKeyTable.
    if (!id.IsValid()) Warn("input: unknown key name '" + std::string(name) + "' (use SDL key names)");
    return id;
}

void Input::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Warn("input: SetScreenSize needs a positive width and height");
        return;
    }
    settings_.screenWidth = width;
    settings_.screenHeight = height;
}

// --- feeding ---------------------------------------------------------------------------------------

void Input::PointerDown(Vec2 pixels, int button) {
    if (button < 0 || button >= kMouseButtons) return Warn("input: PointerDown of an unknown button");
    queue_.push_back({EventKind::PointerDown, button, pixels, true});
}
void Input::PointerMove(Vec2 pixels) {
    queue_.push_back({EventKind::PointerMove, 0, pixels, true});
}
void Input::PointerUp(int button) {
    if (button < 0 || button >= kMouseButtons) return Warn("input: PointerUp of an unknown button");
    // The false flag says that the zero vector is no real position, so ApplyMouse releases the
    // button without moving the pointer.
    queue_.push_back({EventKind::PointerUp, button, Vec2(0), false});
}
void Input::PointerUp(Vec2 pixels, int button) {
    if (button < 0 || button >= kMouseButtons) return Warn("input: PointerUp of an unknown button");
    queue_.push_back({EventKind::PointerUp, button, pixels, true});
}
void Input::TouchBegan(int fingerId, Vec2 pixels) {
    queue_.push_back({EventKind::TouchBegan, fingerId, pixels, true});
}
void Input::TouchMoved(int fingerId, Vec2 pixels) {
    queue_.push_back({EventKind::TouchMoved, fingerId, pixels, true});
}
void Input::TouchEnded(int fingerId, Vec2 pixels) {
    queue_.push_back({EventKind::TouchEnded, fingerId, pixels, true});
}
void Input::TouchCanceled(int fingerId) {
    queue_.push_back({EventKind::TouchCanceled, fingerId, Vec2(0), false});
}
void Input::KeyDown(KeyId key) {
    if (!InKeyTable(key)) return Warn("input: KeyDown of an invalid key");
    queue_.push_back({EventKind::KeyDown, key.value, Vec2(0), false});
}
void Input::KeyUp(KeyId key) {
    if (!InKeyTable(key)) return Warn("input: KeyUp of an invalid key");
    queue_.push_back({EventKind::KeyUp, key.value, Vec2(0), false});
}

void Input::Feed(const InputEvent& e) {
    // Codes of buttons and keys are checked here because MustWait and Apply use them directly as
    // array indices. Finger ids are only compared, so any integer will do for them.
    switch (e.kind) {
    case EventKind::PointerDown:
    case EventKind::PointerUp:
        if (e.code < 0 || e.code >= kMouseButtons) return Warn("input: Feed of an unknown button");
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        if (!InKeyTable(KeyId{e.code})) return Warn("input: Feed of an invalid key");
        break;
    default:
        break;
    }
    queue_.push_back(e);
}

void Input::AddSource(std::shared_ptr<InputSource> source) {
    if (source) sources_.push_back(std::move(source));
}

void Input::RemoveSource(const InputSource* source) {
    std::erase_if(sources_, [source](const auto& s) { return s.get() == source; });
}

// --- the frame -------------------------------------------------------------------------------------

void Input::BeginFrame(double now) {
    ResetFrame();
    // Sources may be removed while polling (a script that ends itself): iterate over a stable count.
    for (size_t i = 0; i < sources_.size(); ++i) {
        // Shares ownership for the length of the call, so a source that removes itself inside Poll
        // is not destroyed while its own code is running.
        std::shared_ptr<InputSource> keep = sources_[i];
        keep->Poll(*this, now);
    }
    // Skips the events carried over, which the observer already saw in the frame they were fed:
    // with 2 carried and 3 new ones it gets the last 3. It has to run before ApplyQueue, which
    // consumes the queue.
    if (observer_) observer_(std::span<const InputEvent>(queue_).subspan(std::min(carried_, queue_.size())));
    ApplyQueue(now);
    carried_ = queue_.size();
    PublishFrame();
}

void Input::ResetFrame() {
    mouse_.down = {};
    mouse_.up = {};
    mouse_.moved = Vec2(0);
    // Only keys that changed in the last frame can have these flags set, which saves sweeping the
    // whole key table. A key listed twice, released and pressed again in one frame, is just
    // cleared twice.
    for (int k : keysChanged_)
        keyDown_[k] = keyUp_[k] = false;
    keysChanged_.clear();
    // Ended touches are dropped here and not when they end, so that the frame of the lift can
    // still publish them.
    std::erase_if(touches_, [](const TouchState& t) { return t.ended; });
    for (TouchState& t : touches_) {
        t.began = false;
        t.touch.deltaPosition = Vec2(0);
    }
}

// Judges the event against the state left by the events already applied in this frame, so it must
// be asked right before each Apply and not for the whole queue up front.
bool Input::MustWait(const RawEvent& e) const {
    switch (e.kind) {
    case EventKind::PointerUp:
        return mouse_.down[e.code];
    case EventKind::KeyUp:
        return keyDown_[e.code];
    case EventKind::TouchEnded:
    case EventKind::TouchCanceled:
        for (const TouchState& t : touches_)
            if (t.touch.fingerId == e.code && !t.ended) return t.began;
        // No live touch has this finger id, so nothing needs to wait; ApplyTouch ignores the
        // event.
        return false;
    case EventKind::TouchBegan:
        // The same finger lifted in this frame: its new touch starts in the next one.
        for (const TouchState& t : touches_)
            if (t.touch.fingerId == e.code && t.ended) return true;
        return false;
    default:
        return false;
    }
}

void Input::ApplyQueue(double now) {
    // Once an event of a device waits, every later event of that device waits too, so that each
    // device's events keep their order across the frame boundary.
    bool mouseWaits = false;
    keyWaits_.clear();
    fingerWaits_.clear();
    waiting_.clear();
    const auto listed = [](const std::vector<int>& list, int code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    for (const RawEvent& e : queue_) {
        const bool isMouse = e.kind == EventKind::PointerDown || e.kind == EventKind::PointerMove ||
                             e.kind == EventKind::PointerUp;
        const bool isKey = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
        // For a mouse event this picks the finger list, but it goes unused: the whole mouse counts
        // as one device with a single flag, while each key and each finger waits on its own.
        std::vector<int>& list = isKey ? keyWaits_ : fingerWaits_;
        // Example: a key's down, up, down, up arrive together. Frame 1 applies the first down and
        // holds the other three; frame 2 applies the up and the second down; frame 3 applies the
        // last up.
        const bool waits = (isMouse ? mouseWaits : listed(list, e.code)) || MustWait(e);
        if (!waits) {
            Apply(e, now);
            continue;
        }
        waiting_.push_back(e);
        if (isMouse)
            mouseWaits = true;
        else if (!listed(list, e.code))
            list.push_back(e.code);
    }
    // The waiting events become the front of the queue in their old order, ahead of anything fed
    // later. Swapping also lets both vectors keep their capacity from frame to frame.
    queue_.swap(waiting_);
    waiting_.clear();
}

void Input::Apply(const RawEvent& e, double now) {
    switch (e.kind) {
    case EventKind::PointerDown:
    case EventKind::PointerMove:
    case EventKind::PointerUp:
        ApplyMouse(e.kind, e.code, e.position, e.hasPosition);
        break;
    case EventKind::KeyDown:
        if (keyHeld_[e.code]) break; // a held key repeating is not a new press
        keyHeld_[e.code] = keyDown_[e.code] = true;
        keysChanged_.push_back(e.code);
        break;
    case EventKind::KeyUp:
        // A release without a press is dropped, so the up flag is set only for a key that was
        // held.
        if (!keyHeld_[e.code]) break;
        keyHeld_[e.code] = false;
        keyUp_[e.code] = true;
        keysChanged_.push_back(e.code);
        break;
    default:
        ApplyTouch(e, now);
    }
}

void Input::ApplyMouse(EventKind kind, int button, Vec2 position, bool hasPosition) {
    switch (kind) {
    case EventKind::PointerDown:
        // A press places the pointer and starts a drag from there: moves earlier in the frame (the
        // pointer travelling to where the finger lands) are not movement of the drag, else a lift
        // and a press elsewhere read as one long drag.
        if (!mouse_.held[0] && !mouse_.held[1] && !mouse_.held[2]) mouse_.moved = Vec2(0);
        mouse_.position = position;
        // A second press of a held button moves the pointer but does not raise the down flag
        // again.
        if (!mouse_.held[button]) mouse_.held[button] = mouse_.down[button] = true;
        break;
    case EventKind::PointerMove:
        // The difference must be taken before the position is overwritten. Several moves in one
        // frame add up.
        mouse_.moved += position - mouse_.position;
        mouse_.position = position;
        break;
    case EventKind::PointerUp:
        if (hasPosition) {
            mouse_.moved += position - mouse_.position;
            mouse_.position = position;
        }
        if (mouse_.held[button]) {
            mouse_.held[button] = false;
            mouse_.up[button] = true;
        }
        break;
    default:
        break;
    }
}

Input::TouchState* Input::FindState(int fingerId) {
    // Ended touches stay in the list until the next reset and are skipped here, so a late move
    // cannot alter them. The returned pointer is valid only until touches_ grows or shrinks.
    for (TouchState& t : touches_)
        if (t.touch.fingerId == fingerId && !t.ended) return &t;
    return nullptr;
}

void Input::ApplyTouch(const RawEvent& e, double now) {
    TouchState* state = FindState(e.code);
    switch (e.kind) {
    case EventKind::TouchBegan: {
        if (state) { // a repeated begin of a finger already down reads as a move
            state->touch.deltaPosition += e.position - state->touch.position;
            state->touch.position = e.position;
            if (hasPrimaryFinger_ && primaryFinger_ == e.code)
                ApplyMouse(EventKind::PointerMove, 0, e.position, true);
            break;
        }
        // A touch that ended earlier in this frame is still listed but no longer counts as down,
        // so a new finger can take over the mouse in the same frame.
        const bool othersDown = !touches_.empty() && std::any_of(touches_.begin(), touches_.end(),
                                                                 [](auto& t) { return !t.ended; });
        TouchState s;
        s.touch.fingerId = e.code;
        s.touch.position = s.beganAt = e.position;
        s.began = true;
        // Converts the radius from reference pixels to screen pixels: 54 * 540 / 1080 = 27 with
        // the default settings.
        const float radius =
            settings_.tapRadius * static_cast<float>(settings_.screenWidth) / settings_.axisReferenceWidth;
        // The small tolerance keeps a gap of exactly the tap interval from failing through
        // rounding of the times.
        const bool follows = lastTap_.valid && now - lastTap_.endedAt <= settings_.tapInterval + 1e-9 &&
                             glm::length(e.position - lastTap_.position) <= radius;
        s.touch.tapCount = follows ? lastTap_.count + 1 : 1;
        touches_.push_back(s);
        // If the primary finger lifts while another stays down, the mouse is not handed over; it
        // remains released until a touch begins with no other finger down.
        if (!othersDown && !hasPrimaryFinger_) {
            hasPrimaryFinger_ = true;
            primaryFinger_ = e.code;
            ApplyMouse(EventKind::PointerDown, 0, e.position, true);
        }
        break;
    }
    case EventKind::TouchMoved:
        if (!state) break;
        state->touch.deltaPosition += e.position - state->touch.position;
        state->touch.position = e.position;
        if (hasPrimaryFinger_ && primaryFinger_ == e.code)
            ApplyMouse(EventKind::PointerMove, 0, e.position, true);
        break;
    case EventKind::TouchEnded:
    case EventKind::TouchCanceled: {
        if (!state) break;
        const bool canceled = e.kind == EventKind::TouchCanceled;
        if (!canceled) {
            state->touch.deltaPosition += e.position - state->touch.position;
            state->touch.position = e.position;
            // Stores where the touch began, not where it lifted, so the tap radius is measured
            // between two landing points. The count is carried along, so a third quick tap nearby
            // gets 3.
            lastTap_ = {true, now, state->beganAt, state->touch.tapCount};
        } else {
            // A canceled touch breaks the series: the next touch starts again at 1.
            lastTap_.valid = false;
        }
        state->ended = true;
        state->canceled = canceled;
        if (hasPrimaryFinger_ && primaryFinger_ == e.code) {
            hasPrimaryFinger_ = false;
            // A cancel brings no position of its own, so the mouse button comes up where the
            // pointer already is.
            ApplyMouse(EventKind::PointerUp, 0, state->touch.position, !canceled);
        }
        break;
    }
    default:
        break;
    }
}

void Input::PublishFrame() {
    frameTouches_.clear();
    for (const TouchState& s : touches_) {
        Touch t = s.touch;
        // The order of the tests matters. A new touch reads as Began even if it also moved in this
        // frame, and a canceled one also has ended set, so canceled must be tested first.
        if (s.began) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2(0);
        } else if (s.canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (s.ended) {
            t.phase = TouchPhase::Ended;
        } else {
            t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        frameTouches_.push_back(t);
    }
    // With the defaults this is 1080 / 540 * 0.1 = 0.2, so a move of 10 pixels gives an axis of 2.
    // The vertical axis is scaled by the width too, so equal distances give equal values both
    // ways.
    const float perPixel =
        settings_.axisReferenceWidth / static_cast<float>(settings_.screenWidth) * settings_.axisSensitivity;
    axes_ = mouse_.moved * perPixel;
}

// --- installation ------------------------------------------------------------------------------------

Input& InstallInput(World& world, InputSettings settings) {
    // When the module is already installed, the settings passed in are ignored.
    if (Input* existing = world.Find<Input>()) return *existing; // a second hook would eat the presses
    Input& input = world.Emplace<Input>(&world.log, settings);
    world.AddHook(Stage::Input, [&world] {
        // Looks the module up each frame instead of keeping a pointer, so the hook does nothing if
        // the world no longer has one.
        if (Input* in = world.Find<Input>()) in->BeginFrame(world.time.unscaledTime);
    });
    return input;
}

void RegisterInputTypes(TypeRegistry&) {}

} // namespace sinkhole
