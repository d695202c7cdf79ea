#pragma once
/// Animation: controllers (states, triggers, transitions), keyframed clips and clip events.
///
/// An `Animator` on an object plays a controller file: one state at a time, each playing a clip that
/// poses named descendant parts of the object (local position, rotation, scale, active flag). Triggers
/// set by game code (by name or by the id `Animator::StringToHash` gives) fire transitions; a trigger
/// stays set until a transition consumes it. Exit-time transitions fire when the state's clip reaches
/// a given point. A transition cross-fades from the pose held at its start to the new state.
///
/// The per-world `Animation` module (`InstallAnimation`) loads and caches the files under the content
/// root and advances every enabled animator once per frame in Stage::Animation (after tweens) on scaled
/// time. Clip events call, at their time, the named method of the components of the animated object
/// that declare it (a `Binding` with the object as target), each behind the fault barrier; they fire
/// once per pass, also when one frame jumps over them, and once per loop passed, in order.
///
/// A missing or broken file costs the animator only: it logs one error naming file, place and
/// expectation and stays inert. The file format is described in docs/animation.md.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/content_problem.h"
#include "platform/core/result.h"

namespace sinkhole {

class World;
class TypeRegistry;
template <class T> class TypeBuilder;
namespace anim_detail {
struct Controller;
struct State;
struct AnimatorRuntime;
class Library;
} // namespace anim_detail

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    /// The controller file, relative to the content root (`anim/enemy.controller.json`). Read when the
    /// animator binds: on its first update or call; `Rebind` reads it again.
    std::string controller;
    /// Multiplies the time of every state and fade; 0 holds the pose.
    float speed = 1;

    /// The id of a trigger or state name: FNV-1a, 32 bits, of the name's bytes, as a signed int.
    /// Every call that takes a name also takes this id.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    /// Sets a trigger; it stays set (also while the animator is disabled) until a transition uses it.
    /// An unknown trigger logs one warning per animator and name and changes nothing.
    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int id);
    /// True while the trigger is set; false for unknown triggers.
    bool IsTriggerSet(int id) const;

    /// Jumps to a state at its start, without a fade; the trigger states are kept. The new pose shows
    /// on the next animation update. An unknown state logs one warning and changes nothing.
    void Play(const std::string& stateName);
    void Play(int stateHash);

    /// The current state (the one being faded to during a transition); "" and 0 while inert.
    const std::string& currentStateName() const;
    int currentStateHash() const;
    /// Seconds of the current state's clip played since the state began, divided by the clip's length
    /// (1 s for a state without a clip): 0 at the start, 1 at the end; looping states go on counting
    /// (2.5 is halfway through the third pass).
    float normalizedTime() const;
    bool isInTransition() const;
    /// True once the controller has been loaded and the parts resolved.
    bool isBound() const;
    /// Drops the binding: the next update or call loads `controller` again and resolves the parts.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Animator>& t);

private:
    friend class Animation;
    /// Bound already (every frame, inline) or binds now.
    bool EnsureBound() { return rt_ || Bind(); }
    bool Bind();
    void Advance(float seconds);
    void FireEvents(anim_detail::AnimatorRuntime& r, const anim_detail::State& st, double t0, double t1,
                    bool first);
    void SetTriggerTo(int id, const std::string& name, bool set);
    void PlayState(int hash, const std::string& name);

    std::unique_ptr<anim_detail::AnimatorRuntime> rt_;
    int slot_ = -1; ///< index in the module's list while enabled
    bool bindFailed_ = false;
    bool advancing_ = false;
    bool rebindRequested_ = false;
};

/// The per-world animation module. Create it with `InstallAnimation`.
class Animation {
public:
    Animation(World& world, std::filesystem::path contentRoot);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const std::filesystem::path& contentRoot() const;
    /// Loads (once; the result is kept) a controller and its clips; fails with the first problem found.
    Result<Done, ContentProblem> Preload(const std::string& controllerPath);
    /// Forgets the controllers and clips read so far, so the next load reads the files again (the
    /// content was edited). Animators already bound keep what they hold.
    void ForgetLoaded();
    /// Advances every enabled animator by the frame's scaled time; the Stage::Animation hook calls it.
    void Update();
    /// Enabled animators on active objects.
    int activeCount() const;

private:
    friend class Animator;
    void Register(Animator& a);
    void Unregister(Animator& a);

    World& world_;
    std::unique_ptr<anim_detail::Library> library_;
    std::vector<Animator*> animators_;
    bool holes_ = false;
};

/// Emplaces the module (once per world) and adds its Stage::Animation hook. `contentRoot` is where
/// controller and clip paths resolve.
Animation& InstallAnimation(World& world, const std::filesystem::path& contentRoot);

/// Makes `Animator` known to scene files.
/// The rule of `Animator.controller`: the file loads, with every clip it names.
inline constexpr const char* kControllerRule = "an animation controller";
/// Registers the animator and the rule that its controller loads (read as the animation module reads
/// it at run time), so that `sinkhole check` refuses what would not animate.
void RegisterAnimTypes(TypeRegistry& registry);

/// Makes `sinkhole check` validate the files under `anim/`: controllers (`*.controller.json`) and clips
/// (`*.clip.json`). `contentRoot` is where a controller's clip paths must exist; empty skips that test.
/// Calling it again only changes the root.
void RegisterAnimContentChecker(const std::filesystem::path& contentRoot = {});

} // namespace sinkhole
