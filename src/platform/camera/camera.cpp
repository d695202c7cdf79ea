/*
 * Computes a camera's view and projection matrices and keeps, per world, the lists of enabled
 * cameras, virtual cameras and brains. Components enter a list in OnEnable and leave it in
 * OnDisable. The lists hold handles, so each reader resolves an entry and skips it when it is
 * gone, inactive or waiting to be destroyed. Once InstallCameras has added the hook,
 * Stage::Cameras ticks the brains, which take their choice from Best.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/fault.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {
namespace {
// Erases every handle equal to the item's and keeps the order of the rest; an item that is not
// listed changes nothing.
template <class T> void RemoveRef(std::vector<Ref<T>>& list, T& item) {
    const Ref<T> r(item);
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
}
} // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Name("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .EnumField("clearFlags", &Camera::clearFlags,
                   {{"Color", CameraClear::Color}, {"Depth", CameraClear::Depth}})
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip);
}

void Camera::OnEnable() {
    CamerasOf(world()).Add(*this);
}
void Camera::OnDisable() {
    CamerasOf(world()).Remove(*this);
}

Camera* Camera::main(World& world) {
    return CamerasOf(world).Main();
}

Camera* Camera::main() {
    World* w = World::Current();
    return w ? main(*w) : nullptr;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Scale is left out, so a scaled object does not stretch the view. With the camera at (0, 0,
    // -10) and no turn, the inverse puts the world origin at view z = 10.
    const Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // At 0 or 180 degrees the tangent of the half angle would make the projection degenerate.
    const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    const float nearPlane = std::max(nearClip, 1e-4f);
    // Keeps the depth range from being empty, since the projection divides by far minus near: near
    // 0.3 with far 0 gives a far plane of 0.3003.
    const float farPlane = std::max(farClip, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(fov, aspect > 0 ? aspect : 1.0f, nearPlane, farPlane);
}

// --- the system ----------------------------------------------------------------------------------

void CameraSystem::Add(Camera& c) {
    // Removing first keeps one entry per camera; adding it again moves it to the end.
    Remove(c);
    cameras_.emplace_back(c);
}
void CameraSystem::Remove(Camera& c) {
    RemoveRef(cameras_, c);
}
void CameraSystem::Add(VirtualCamera& v) {
    Remove(v);
    vcams_.emplace_back(v);
}
void CameraSystem::Remove(VirtualCamera& v) {
    RemoveRef(vcams_, v);
}
void CameraSystem::Add(CameraBrain& b) {
    Remove(b);
    brains_.emplace_back(b);
}
void CameraSystem::Remove(CameraBrain& b) {
    RemoveRef(brains_, b);
}

VirtualCamera* CameraSystem::Best() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& r : vcams_) {
        VirtualCamera* v = r.get();
        if (!v || !v->isActiveAndEnabled() || v->destroyPending()) continue;
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->enableSequence() > best->enableSequence()))
            best = v;
    }
    return best;
}

Camera* CameraSystem::Main() const {
    static const TagId kMainCamera = InternTag("MainCamera");
    Camera* first = nullptr;
    for (const Ref<Camera>& r : cameras_) {
        Camera* c = r.get();
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        // A tagged camera ends the search at once; the first usable one is only the fallback, so
        // list order decides between equals.
        if (c->gameObject().CompareTag(kMainCamera)) return c;
        if (!first) first = c;
    }
    return first;
}

void CameraSystem::TickBrains(float deltaTime) {
    // Index walk: a brain's tick may enable or disable cameras, which edits these lists.
    for (size_t i = 0; i < brains_.size(); ++i) {
        CameraBrain* b = brains_[i].get();
        if (!b || !b->isActiveAndEnabled() || b->destroyPending()) continue;
        RunGuarded(b, "CameraBrain", [&] { b->Tick(deltaTime); });
    }
}

CameraSystem& CamerasOf(World& world) {
    if (CameraSystem* s = world.Find<CameraSystem>()) return *s;
    return world.Emplace<CameraSystem>();
}

CameraSystem& InstallCameras(World& world) {
    CameraSystem& system = CamerasOf(world);
    // The flag keeps a repeated install from adding a second hook, which would tick each brain
    // twice a frame and run blends at double speed.
    if (!system.hooked) {
        system.hooked = true;
        World* w = &world;
        world.AddHook(Stage::Cameras, [w] {
            if (CameraSystem* s = w->Find<CameraSystem>()) s->TickBrains(w->time.deltaTime);
        });
    }
    return system;
}

void RegisterCameraTypes(TypeRegistry& registry) {
    registry.Add<Camera>();
    registry.Add<VirtualCamera>();
    registry.Add<CameraBrain>();
}

} // namespace sinkhole
