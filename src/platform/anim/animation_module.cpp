/*
 * Keeps the list of registered animators and advances them in the world's animation stage, reading
 * controllers through a library the module owns. An animator's slot is its index in that list:
 * registering appends, unregistering leaves a null entry, and the update closes such gaps after
 * its walk. The type registration at the end works without a world: it loads controllers through
 * libraries of its own, keyed by content root, to report their problems and to list the methods
 * their clip events call.
 */
#include <map>
#include <memory>
#include <set>

#include "platform/anim/anim.h"
#include "platform/anim/library.h"
#include "platform/core/format.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {

Animation::Animation(World& world, std::filesystem::path contentRoot)
    : world_(world), library_(std::make_unique<anim_detail::Library>(std::move(contentRoot))) {}
Animation::~Animation() = default;

const std::filesystem::path& Animation::contentRoot() const {
    return library_->root();
}

// The new library is built from the old one's root before the assignment destroys the old one, so
// the path it reads is still alive.
void Animation::ForgetLoaded() {
    library_ = std::make_unique<anim_detail::Library>(library_->root());
}

// Makes the same library request that binding an animator makes, but hands back only success or
// the problem.
Result<Done, ContentProblem> Animation::Preload(const std::string& controllerPath) {
    const anim_detail::Library::ControllerResult& loaded = library_->GetController(controllerPath);
    if (!loaded) return Fail(loaded.error());
    return Done{};
}

void Animation::Register(Animator& a) {
    if (a.slot_ >= 0) return;
    a.slot_ = static_cast<int>(animators_.size());
    animators_.push_back(&a);
}

void Animation::Unregister(Animator& a) {
    if (a.slot_ < 0) return;
    // Leave a hole: the list may be walked right now; Update closes the holes afterwards.
    animators_[static_cast<size_t>(a.slot_)] = nullptr;
    a.slot_ = -1;
    holes_ = true;
}

void Animation::Update() {
    const float dt = world_.time.deltaTime;
    // Animators enabled by a clip event join from the next frame on.
    const size_t count = animators_.size();
    // Walks by index because a handler that enables an animator appends to the vector, which may
    // move its storage.
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    if (!holes_) return;
    size_t kept = 0;
    // Closes the gaps in order: from [A, null, C], C moves to index 1, its slot becomes 1 and the
    // list shrinks to two.
    for (Animator* a : animators_)
        if (a) {
            a->slot_ = static_cast<int>(kept);
            animators_[kept++] = a;
        }
    animators_.resize(kept);
    holes_ = false;
}

int Animation::activeCount() const {
    int n = 0;
    for (const Animator* a : animators_)
        n += a != nullptr;
    return n;
}

// A second call returns the module already there, ignores its content root and adds no second
// hook, which would advance the animators twice a frame.
Animation& InstallAnimation(World& world, const std::filesystem::path& contentRoot) {
    if (Animation* existing = world.Find<Animation>()) return *existing;
    Animation& animation = world.Emplace<Animation>(world, contentRoot);
    world.AddHook(Stage::Animation, [&animation] { animation.Update(); });
    return animation;
}

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Add<Animator>();
    // One library per content root, kept with the registry: each controller and clip is read once.
    auto libraries = std::make_shared<std::map<std::string, std::unique_ptr<anim_detail::Library>>>();
    registry.AddRule(
        kControllerRule,
        [libraries](const std::string& root, const std::string& path) -> Result<Done, ContentProblem> {
            auto& library = (*libraries)[root];
            if (!library) library = std::make_unique<anim_detail::Library>(root);
            const auto& loaded = library->GetController(path);
            if (loaded) return Done{};
            return Fail(DependentProblem("", "", loaded.error()));
        });
    // An animator calls its clips' events on its own object.
    registry.AddObjectCalls(
        kControllerRule,
        [libraries](const std::string& root, const std::string& path) -> std::vector<ObjectCall> {
            auto& library = (*libraries)[root];
            if (!library) library = std::make_unique<anim_detail::Library>(root);
            const auto& loaded = library->GetController(path);
            std::vector<ObjectCall> calls;
            if (!loaded) return calls;
            const anim_detail::Controller& controller = **loaded;
            std::set<const anim_detail::Clip*> seen;
            for (const anim_detail::State& state : controller.states) {
                // A clip shared by two states is listed once.
                if (!state.clip || !seen.insert(state.clip.get()).second) continue;
                for (const anim_detail::ClipEvent& e : state.clip->events)
                    calls.push_back({e.method, e.argument,
                                     state.clip->file + " (played by " + controller.file + ") at " +
                                         FloatToText(e.time) + " s"});
            }
            return calls;
        });
}

} // namespace sinkhole
