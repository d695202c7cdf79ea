#pragma once
// Small camera scenes for the camera tests.
#include <string>

#include "platform/camera/camera.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sinkhole::test {

struct BrainRig {
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

/// The main camera with a brain, hooked into the world's frame.
inline BrainRig MakeBrain(World& world) {
    InstallCameras(world);
    GameObject& o = world.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    BrainRig rig;
    rig.camera = &o.AddComponent<Camera>();
    rig.brain = &o.AddComponent<CameraBrain>();
    return rig;
}

/// A virtual camera standing at `position` with `priority`; `enabled` false adds it disabled.
inline VirtualCamera& MakeVcam(World& world, const std::string& name, Vec3 position, int priority = 10,
                               bool enabled = true) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    o.SetActive(enabled);
    VirtualCamera& v = o.AddComponent<VirtualCamera>();
    v.Priority = priority;
    return v;
}

} // namespace sinkhole::test
