#pragma once
// A world with the animation module over a fresh content root that each test fills with its own
// controller and clip files, and a small rig: Rig > Body > ArmL, with a component that records the
// clip events it receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace sinkhole::test {

/// Log lines that contain `text`.

/// Receives clip events: each call appends "Name" or "Name:argument".
class EventRecorder : public Component {
public:
    std::vector<std::string> calls;
    std::vector<double> times; ///< scaled game time of each call
    Ref<Animator> jumpOnHit;   ///< when set, `Hit` makes this animator play "B"

    void Hit() {
        Record("Hit");
        if (jumpOnHit) jumpOnHit->Play("B");
    }
    void Step() { Record("Step"); }
    void Mark(int n) { Record("Mark:" + std::to_string(n)); }
    void Say(std::string s) { Record("Say:" + s); }
    static void Reflect(TypeBuilder<EventRecorder>& t) {
        t.Name("EventRecorder")
            .Method("Hit", &EventRecorder::Hit)
            .Method("Step", &EventRecorder::Step)
            .Method("Mark", &EventRecorder::Mark)
            .Method("Say", &EventRecorder::Say);
    }

private:
    void Record(std::string s) {
        calls.push_back(std::move(s));
        times.push_back(world().time.time);
    }
};

struct AnimFixture : ::testing::Test {
    TestWorld t;
    TempFolder folder{"sinkhole-anim"};
    std::filesystem::path root = folder.path();
    Animation* animation = nullptr;
    GameObject* rig = nullptr;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    EventRecorder* recorder = nullptr;

    AnimFixture() {
        std::filesystem::create_directories(root / "anim");
        animation = &InstallAnimation(t.world, root);
        rig = &t.world.CreateObject("Rig");
        body = &t.world.CreateObject("Body", &rig->transform());
        arm = &t.world.CreateObject("ArmL", &body->transform());
        recorder = &rig->AddComponent<EventRecorder>();
    }

    void Write(const std::string& rel, const std::string& text) { folder.Write(rel, text); }
    Animator& MakeAnimator(const std::string& controllerPath) {
        Animator& a = rig->AddComponent<Animator>();
        a.controller = controllerPath;
        return a;
    }
    /// Runs frames until `seconds` of scaled time have passed.
    void Play(double seconds) {
        const double end = t.world.time.time + seconds - 1e-9;
        while (t.world.time.time < end)
            t.Frames(1);
    }
};

} // namespace sinkhole::test
