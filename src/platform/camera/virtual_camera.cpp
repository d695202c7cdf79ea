/*
 * Builds one camera pose per frame from a follow target, a look-at target and a sway. A local
 * state passes through body, aim, noise and finalize in that order, and the object's extensions
 * run at the end of each, so later stages build on what extensions changed earlier. Enabling
 * registers the camera with the world's camera system, from which the brain takes the best one and
 * asks it for its pose.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/camera/camera.h"
#include "platform/core/fault.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {
namespace {
// ln(100): with it, exp(-kLn100 * t / damping) leaves 1 % of the gap after `damping` seconds.
constexpr float kLn100 = 4.6051702f;
constexpr float kTwoPi = 6.2831853f;
} // namespace

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Name("VirtualCamera")
        .Field("Priority", &VirtualCamera::Priority)
        .Field("FieldOfView", &VirtualCamera::FieldOfView)
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .EnumField("binding", &VirtualCamera::binding,
                   {{"World", CameraBinding::World}, {"Target", CameraBinding::Target}})
        .Field("damping", &VirtualCamera::damping)
        .Field("noiseAmplitude", &VirtualCamera::noiseAmplitude)
        .Field("noiseFrequency", &VirtualCamera::noiseFrequency);
}

void VirtualCamera::OnEnable() {
    CameraSystem& system = CamerasOf(world());
    enableSequence_ = system.NextEnableSequence();
    system.Add(*this);
}

void VirtualCamera::OnDisable() {
    CamerasOf(world()).Remove(*this);
    // With -1 instead, an update in frame 0 would pass the `frame - 1` test and count as
    // continuing.
    lastFrame_ = -2; // a camera that comes back starts without damping from a stale pose
}

const CameraState& VirtualCamera::UpdatePipeline(float deltaTime) {
    const int64_t frame = world().time.frameCount;
    // A second call in the same frame gets the stored pose, so damping and extensions advance once
    // per frame.
    if (frame == lastFrame_) return state_;
    // After a gap (last updated in frame 10, now 12) the camera snaps to its place instead of
    // damping from an old one.
    const bool continuing = lastFrame_ == frame - 1;
    const Vec3 previous = state_.position;
    lastFrame_ = frame;

    const Transform& own = transform();
    CameraState s;
    s.position = own.position();
    s.rotation = own.rotation();
    s.fieldOfView = FieldOfView;

    if (const Transform* target = Follow.get()) {
        const Vec3 offset =
            binding == CameraBinding::Target ? target->rotation() * followOffset : followOffset;
        Vec3 desired = target->position() + offset;
        // The exponential makes damping independent of frame rate: with damping 0.5, one step of
        // 0.1 s leaves about 40 % of the gap, and so do two of 0.05 s.
        if (damping > 0 && continuing && deltaTime > 0)
            desired = previous + (desired - previous) * (1.0f - std::exp(-kLn100 * deltaTime / damping));
        s.position = desired;
    }
    RunExtensions(Stage::Body, s, deltaTime);

    if (const Transform* target = LookAt.get()) {
        const Vec3 toTarget = target->position() - s.position;
        // A target almost at the camera gives no usable direction, so the rotation stays as it
        // was.
        if (glm::length(toTarget) > 1e-5f) s.rotation = LookRotation(toTarget, kUp);
    }
    RunExtensions(Stage::Aim, s, deltaTime);

    if (noiseAmplitude > 0) {
        // Two incommensurate sines per axis: a sway that never repeats visibly, the same in every run.
        const float phase = kTwoPi * noiseFrequency * static_cast<float>(world().time.time);
        // The weights add up to 1, which keeps the angle within `noiseAmplitude`.
        const float pitch = noiseAmplitude * (0.6f * std::sin(phase) + 0.4f * std::sin(2.17f * phase + 1.3f));
        const float yaw =
            noiseAmplitude * (0.6f * std::sin(1.31f * phase + 0.7f) + 0.4f * std::sin(2.73f * phase + 2.1f));
        s.rotation = s.rotation * QuatFromEuler(Vec3(pitch, yaw, 0));
    }
    RunExtensions(Stage::Noise, s, deltaTime);

    s.rotation = glm::normalize(s.rotation);
    s.fieldOfView = std::clamp(s.fieldOfView, 1.0f, 179.0f);
    RunExtensions(Stage::Finalize, s, deltaTime);

    state_ = s;
    return state_;
}

void VirtualCamera::RunExtensions(Stage stage, CameraState& s, float deltaTime) {
    const auto& components = gameObject().components();
    for (size_t i = 0; i < components.size(); ++i) {
        // The camera itself is no extension (the class is final), and a failing cast is the slow
        // kind: it searches the whole class hierarchy, four times a frame.
        if (components[i].get() == this) continue;
        auto* ext = dynamic_cast<CameraExtension*>(components[i].get());
        if (!ext || !ext->enabled() || ext->destroyPending()) continue;
        // An extension that throws loses the rest of its call, but what it already wrote to `s`
        // stays.
        RunGuarded(ext, "PostPipelineStageCallback",
                   [&] { ext->PostPipelineStageCallback(*this, stage, s, deltaTime); });
    }
}

} // namespace sinkhole
