#pragma once
/// Cameras, virtual cameras and the camera brain.
///
/// A `Camera` draws the scene from its object's pose. Virtual cameras are poses the game chooses
/// between: each has a priority and runs a pipeline of stages (body: where the camera stands; aim:
/// where it looks; noise: handheld shake; finalize), with `CameraExtension` components on its object
/// called after every stage. The `CameraBrain` on the main camera shows the enabled virtual camera of
/// highest priority (the most recently enabled one wins a tie) and, when that choice changes, blends
/// from the pose it showed to the new camera over `blendTime` seconds of scaled time with the
/// ease-in-out 3u^2 - 2u^3: positions and fields of view lerp, rotations slerp.
///
/// The brain runs in the Stage::Cameras hook, after every LateUpdate, so the pose follows targets that
/// moved this frame. `InstallCameras(world)` adds that hook.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sinkhole {

template <class T> class TypeBuilder;
class TypeRegistry;
class World;

enum class CameraClear {
    Color, ///< clears to `backgroundColor` first
    Depth, ///< keeps what cameras of lower depth drew; clears the depth buffer only (an overlay)
};

class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    CameraClear clearFlags = CameraClear::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    /// Drawing order among cameras: lower depth draws first.
    float depth = 0;
    /// Clip planes in world units.
    float nearClip = 0.3f;
    float farClip = 1000;

    /// The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main(World& world);
    /// The same in the world whose frame is running.
    static Camera* main();

    /// World to view space: the camera looks along +z of its view space, x right, y up (the world's
    /// own left-handed convention).
    Mat4 ViewMatrix() const;
    /// View to clip space for `aspect` = width / height, depth mapped to [-1, 1] as OpenGL expects.
    Mat4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Camera>& t);
};

/// The pose a virtual camera asks for.
struct CameraState {
    /// World position before any blend.
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
};

enum class CameraStage { Body, Aim, Noise, Finalize };

/// How the body stage reads `followOffset`.
enum class CameraBinding {
    World,  ///< in world axes: the camera keeps its direction from the target whatever the target's turn
    Target, ///< in the follow target's own frame: the camera swings round with the target
};

class VirtualCamera;

/// Base of components that adjust a virtual camera's pipeline. Put one on the virtual camera's object;
/// while the extension is enabled the camera calls it after each stage, in component order.
class CameraExtension : public Component {
public:
    using Stage = CameraStage;
    /// Called after `stage` with the state so far; may change `state`. `deltaTime` is the frame's
    /// scaled seconds.
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, Stage stage, CameraState& state,
                                           float deltaTime) = 0;
};

class VirtualCamera final : public Component {
public:
    using Stage = CameraStage;

    /// Higher wins. Changing it takes effect on the brain's next frame.
    int Priority = 10;
    /// Lens: vertical field of view in degrees (1 to 179 once finalized).
    float FieldOfView = 60;
    /// Body target: with it the camera stands at its position plus `followOffset`; without it the
    /// camera stands where its own object is.
    Ref<Transform> Follow;
    /// Aim target: with it the camera looks at its position; without it the camera keeps its object's
    /// rotation.
    Ref<Transform> LookAt;

    /// World units from the follow target, read as `binding` says.
    Vec3 followOffset{0, 0, -10};
    CameraBinding binding = CameraBinding::World;
    /// Seconds the body takes to cover 99 % of a jump of its target; 0 follows rigidly.
    float damping = 0;
    /// Handheld shake: largest turn in degrees (0: no noise) and how many times a second it sways.
    float noiseAmplitude = 0;
    float noiseFrequency = 1;

    /// The state the pipeline produced last.
    const CameraState& state() const { return state_; }
    /// Runs the pipeline for this frame (once per frame: a second call in the same frame returns the
    /// same state). `deltaTime` is scaled seconds, used by damping.
    const CameraState& UpdatePipeline(float deltaTime);
    /// Increases each time a virtual camera is enabled; the brain breaks priority ties with it.
    uint64_t enableSequence() const { return enableSequence_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<VirtualCamera>& t);

private:
    void RunExtensions(Stage stage, CameraState& state, float deltaTime);

    CameraState state_;
    int64_t lastFrame_ = -2;
    uint64_t enableSequence_ = 0;
};

class CameraBrain : public Component {
public:
    /// Seconds of scaled time a change of virtual camera blends over; 0 cuts.
    float blendTime = 2;

    /// The virtual camera the brain shows (or blends to); null before the first one.
    VirtualCamera* activeCamera() const { return active_.get(); }
    bool isBlending() const { return blending_; }
    /// 0..1 through the current blend, 1 when none runs.
    float blendProgress() const;
    /// The pose written to the camera last.
    const CameraState& output() const { return output_; }

    /// Chooses, blends and writes the pose and the field of view into this object and its Camera.
    /// The Stage::Cameras hook calls it once per frame with the scaled frame time.
    void Tick(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<CameraBrain>& t);

private:
    Ref<VirtualCamera> active_;
    CameraState from_, output_;
    float elapsed_ = 0;
    bool blending_ = false;
    bool hasOutput_ = false;
};

/// The cameras, virtual cameras and brains enabled in a world, in the order they were enabled.
class CameraSystem {
public:
    /// The enabled virtual camera of highest priority; the most recently enabled wins a tie.
    VirtualCamera* Best() const;
    Camera* Main() const;
    const std::vector<Ref<VirtualCamera>>& virtualCameras() const { return vcams_; }

    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(VirtualCamera& v);
    void Remove(VirtualCamera& v);
    void Add(CameraBrain& b);
    void Remove(CameraBrain& b);
    uint64_t NextEnableSequence() { return ++sequence_; }
    /// Ticks every enabled brain; the Stage::Cameras hook.
    void TickBrains(float deltaTime);

    bool hooked = false;

private:
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<VirtualCamera>> vcams_;
    std::vector<Ref<CameraBrain>> brains_;
    uint64_t sequence_ = 0;
};

/// The world's camera system, made on first use.
CameraSystem& CamerasOf(World& world);
/// Adds the Stage::Cameras hook that runs the brains (once per world).
CameraSystem& InstallCameras(World& world);
/// Camera, VirtualCamera and CameraBrain.
void RegisterCameraTypes(TypeRegistry& registry);

} // namespace sinkhole
