#pragma once
/// Pointer, touch and key state of the current frame.
///
/// Sources (the window, an input script, the autopilot, a test) push raw events between frames; the
/// Stage::Input hook that `InstallInput` adds polls the sources and then applies every queued event
/// in order, before anything else of the frame runs. The queries below therefore read one state for
/// the whole frame: fixed steps, updates and late updates all see the same presses and movement.
///
/// Frame semantics of a button, a key or a touch:
///   down  it went down in this frame
///   held  it is down now (also in the frame it went down)
///   up    it came up in this frame
/// A release never lands in the frame of its press: when a press and its release arrive before the
/// same frame, the release and every later event of that device wait for the next frame, so no press
/// is ever lost and the held state is seen for at least one frame.
///
/// On a touch screen the first finger (the one that touched while no other did) also drives the
/// mouse: its touch presses, moves and releases mouse button 0, and moves the mouse axes. Further
/// fingers only appear in the touch list.
///
/// The mouse axes measure the pointer's movement in the frame; in a frame where a button goes down
/// while none was held they measure it from the press on, so a drag starts where its press lands.
///
/// Screen positions are pixels with the origin at the bottom left.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole {

class Log;
class World;
class TypeRegistry;
class Input;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    /// Pixels, origin bottom left.
    Vec2 position{0};
    /// Pixels moved since the last frame; zero in the frame the touch began.
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
    /// 1 for a first tap; counts up for each tap that follows the last one closely in time and place.
    int tapCount = 1;
};

/// A key by its position in the table of SDL key names; resolve once with `KeyIdOf` for hot paths.
struct KeyId {
    int value = 0;
    bool IsValid() const { return value > 0; }
    friend bool operator==(KeyId, KeyId) = default;
};

/// The key of an SDL key name ("R", "M", "Space", "F11", "Escape", "Left Shift"...), in any case;
/// invalid for a name SDL does not know.
KeyId KeyIdOf(std::string_view name);
/// The SDL name of a key ("" for an invalid one).
std::string_view KeyName(KeyId key);

/// Tuning of the input module; the defaults are the documented ones.
struct InputSettings {
    /// Width of the reference screen that the mouse axes are measured in, pixels.
    float axisReferenceWidth = 1080;
    /// Multiplies the axes: axis = pixels moved * axisReferenceWidth / screen width * sensitivity.
    float axisSensitivity = 0.1f;
    /// A touch that begins at most this many unscaled seconds after the last tap ended...
    double tapInterval = 0.3;
    /// ...and at most this far from it (pixels of the reference width) counts the taps up.
    float tapRadius = 54;
    int screenWidth = 540;
    int screenHeight = 960;
};

/// One raw event as a source fed it. Replays record these and feed them back unchanged.
struct InputEvent {
    enum class Kind : uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        KeyDown,
        KeyUp
    };
    Kind kind = Kind::PointerMove;
    int code = 0; ///< button (0 to 2), finger id or key id
    Vec2 position{0};
    bool hasPosition = false;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// Anything that feeds raw events into `Input`: the window, an input script, the autopilot.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Called once per frame at its start, before the queued events are applied; `now` is the
    /// frame's unscaled game time in seconds. Push events with the feeding calls of `input`.
    virtual void Poll(Input& input, double now) = 0;
};

class Input {
public:
    static constexpr int kMouseButtons = 3;
    static constexpr int kKeyCount = 512;

    /// `log` (may be null) receives warnings about bad calls; it must outlive the module.
    explicit Input(Log* log = nullptr, InputSettings settings = {});

    // --- queries about the current frame ---------------------------------------------------------
    /// Mouse button 0 (primary), 1 (secondary) or 2 (middle); other numbers read false.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    /// Pixels, origin bottom left.
    Vec2 mousePosition() const { return mouse_.position; }
    /// "Mouse X" or "Mouse Y": the pointer's movement in this frame in pixels of the reference width,
    /// times the sensitivity. Other names read 0.
    float GetAxis(std::string_view name) const;
    /// ("Mouse X", "Mouse Y") without a name lookup.
    Vec2 mouseAxes() const { return axes_; }

    /// Touches of this frame in the order they began, including those that ended in this frame.
    int touchCount() const { return static_cast<int>(frameTouches_.size()); }
    /// The touch at `index` (0 to touchCount() - 1); a default touch outside that range.
    const Touch& GetTouch(int index) const;
    /// The touch with that finger id in this frame, or null.
    const Touch* FindTouch(int fingerId) const;

    bool GetKeyDown(KeyId key) const { return InKeyTable(key) && keyDown_[key.value]; }
    bool GetKey(KeyId key) const { return InKeyTable(key) && keyHeld_[key.value]; }
    bool GetKeyUp(KeyId key) const { return InKeyTable(key) && keyUp_[key.value]; }
    /// By SDL key name (resolves the name on each call; prefer the `KeyId` forms every frame).
    bool GetKeyDown(std::string_view key) const { return GetKeyDown(ResolveKey(key)); }
    bool GetKey(std::string_view key) const { return GetKey(ResolveKey(key)); }
    bool GetKeyUp(std::string_view key) const { return GetKeyUp(ResolveKey(key)); }

    int screenWidth() const { return settings_.screenWidth; }
    int screenHeight() const { return settings_.screenHeight; }
    /// Pixels; both must be positive (others are refused with a warning).
    void SetScreenSize(int width, int height);
    const InputSettings& settings() const { return settings_; }

    // --- feeding: raw events, applied at the start of the next frame -------------------------------
    void PointerDown(Vec2 pixels, int button = 0);
    void PointerMove(Vec2 pixels);
    /// Releases at the pointer's position at that moment.
    void PointerUp(int button = 0);
    void PointerUp(Vec2 pixels, int button);
    void TouchBegan(int fingerId, Vec2 pixels);
    void TouchMoved(int fingerId, Vec2 pixels);
    void TouchEnded(int fingerId, Vec2 pixels);
    void TouchCanceled(int fingerId);
    void KeyDown(KeyId key);
    void KeyUp(KeyId key);
    /// Any of the above, as an event value (a replay feeding back what was recorded). A button or
    /// key out of range is refused with a warning, as by the calls above.
    void Feed(const InputEvent& event);

    /// Sees, once per frame after the sources were polled, every event fed since the previous frame
    /// in the order fed (the events a frame consumes, but for those a device carried over). Replay
    /// recording uses it; null removes it.
    using FrameObserver = std::function<void(std::span<const InputEvent> fed)>;
    void SetFrameObserver(FrameObserver observer) { observer_ = std::move(observer); }

    /// Sources are polled in the order they were added, every frame.
    void AddSource(std::shared_ptr<InputSource> source);
    void RemoveSource(const InputSource* source);

    /// Advances to a new frame at unscaled time `now` (seconds): polls the sources, then applies the
    /// queued events. The Stage::Input hook of `InstallInput` calls it; tests without a world may too.
    void BeginFrame(double now);

private:
    using EventKind = InputEvent::Kind;
    using RawEvent = InputEvent;
    struct MouseState {
        Vec2 position{0};
        Vec2 moved{0}; ///< pixels moved in this frame
        std::array<bool, kMouseButtons> held{}, down{}, up{};
    };
    struct TouchState {
        Touch touch;
        Vec2 beganAt{0};
        bool began = false, ended = false, canceled = false;
    };
    struct LastTap {
        bool valid = false;
        double endedAt = 0;
        Vec2 position{0};
        int count = 0;
    };

    static bool InKeyTable(KeyId k) { return k.value > 0 && k.value < kKeyCount; }
    KeyId ResolveKey(std::string_view name) const;
    void Warn(std::string_view what) const;
    void ResetFrame();
    void ApplyQueue(double now);
    /// True when `e` must wait for the next frame (a release of a press of this frame).
    bool MustWait(const RawEvent& e) const;
    void Apply(const RawEvent& e, double now);
    void ApplyMouse(EventKind kind, int button, Vec2 position, bool hasPosition);
    void ApplyTouch(const RawEvent& e, double now);
    TouchState* FindState(int fingerId);
    void PublishFrame();

    Log* log_;
    InputSettings settings_;
    std::vector<std::shared_ptr<InputSource>> sources_;
    std::vector<RawEvent> queue_, waiting_;
    size_t carried_ = 0; ///< events at the front of `queue_` that an earlier frame left waiting
    FrameObserver observer_;
    MouseState mouse_;
    Vec2 axes_{0};
    std::vector<TouchState> touches_;
    std::vector<Touch> frameTouches_;
    int primaryFinger_ = -1;
    bool hasPrimaryFinger_ = false;
    LastTap lastTap_;
    std::array<bool, kKeyCount> keyHeld_{}, keyDown_{}, keyUp_{};
    std::vector<int> keysChanged_;
    std::vector<int> keyWaits_, fingerWaits_; ///< devices whose events wait for the next frame
    mutable std::vector<std::string> warned_; ///< each bad call is reported once, not every frame
};

/// Emplaces the input module in `world` (its screen size as in `settings`) and adds the Stage::Input
/// hook that advances it at the start of every frame. Install it before any module that reads it.
Input& InstallInput(World& world, InputSettings settings = {});

/// The input module declares no scene component types; kept so that every module registers alike.
void RegisterInputTypes(TypeRegistry& registry);

} // namespace sinkhole
