#pragma once
// Small physics scenes for the tests: a world stepping once per headless frame, a ground, boxes and
// spheres, and a component that records the trigger reports its object hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace sinkhole::test {

enum class Kind { Static, Kinematic, Dynamic };

/// Records "enter:<object of the other collider>" and "exit:..." in order.
class TriggerLog : public Component {
public:
    std::vector<std::string> heard;
    void OnTriggerEnter(Collider& other) override { heard.push_back("enter:" + other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { heard.push_back("exit:" + other.gameObject().name()); }
};

struct PhysicsWorld : TestWorld {
    explicit PhysicsWorld(Vec3 gravity = Vec3(0, -49, 0)) : physics(InstallPhysics(world)) {
        world.time.targetFrameRate = 50; // one fixed step per headless frame
        physics.SetGravity(gravity);
    }
    Physics& physics;

    /// Steps `n` fixed steps.
    void Steps(int n) { Frames(n); }

    BoxCollider& Ground() {
        GameObject& g = world.CreateObject("Ground");
        g.transform().SetPosition(Vec3(0, -0.5f, 0));
        auto& box = g.AddComponent<BoxCollider>();
        box.SetSize(Vec3(40, 1, 40));
        return box;
    }

    template <class C = BoxCollider>
    C& Make(const std::string& name, Vec3 position, Kind kind, bool trigger = false,
            Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        auto& c = o.AddComponent<C>();
        c.SetTrigger(trigger);
        if (kind != Kind::Static) o.AddComponent<Rigidbody>().SetKinematic(kind == Kind::Kinematic);
        o.AddComponent<TriggerLog>();
        return c;
    }

    static std::vector<std::string>& Heard(Component& c) {
        return c.gameObject().GetComponent<TriggerLog>()->heard;
    }
};

} // namespace sinkhole::test
