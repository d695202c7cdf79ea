// The finish line: one crossing by the player's body raises the finish event, deactivates the
// chosen objects, logs "crossed" and then hands over to the final battery sequence.
#include <gtest/gtest.h>

#include "flow/finish_line.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

/// Listens to the finish event and to the battery hand-over, noting what it saw at each.
struct CrossingRecorder : Component {
    std::vector<std::string> heard;
    std::vector<Ref<GameObject>> watched;
    const MemoryLogSink* log = nullptr;
    void OnEnable() override {
        FinishLine::OnFInishLineCrossed.Subscribe(this, &CrossingRecorder::Crossed);
        game_events::FinalBatteriesDue.Subscribe(this, &CrossingRecorder::BatteriesDue);
    }
    void OnDisable() override {
        FinishLine::OnFInishLineCrossed.Unsubscribe(this, &CrossingRecorder::Crossed);
        game_events::FinalBatteriesDue.Unsubscribe(this, &CrossingRecorder::BatteriesDue);
    }
    void Crossed() { heard.push_back("finish"); }
    void BatteriesDue() {
        bool allInactive = true;
        for (const Ref<GameObject>& o : watched)
            allInactive = allInactive && !o->activeSelf();
        heard.push_back(std::string("batteries") + (allInactive ? ", objects off" : ", objects on") +
                        (log->CountContaining("crossed") == 1 ? ", crossed logged" : ""));
    }
};

struct FinishWorld : TestWorld {
    FinishWorld() {
        InstallPhysics(world, {});
        recorder = &world.CreateObject("Recorder").AddComponent<CrossingRecorder>();
        recorder->log = log.get();
        platform = &world.CreateObject("BossPlatform");
        platform->transform().SetPosition(Vec3(3, 7.5f, 120));
        GameObject& o = world.CreateObject("FinishLine");
        o.AddComponent<BoxCollider>().SetTrigger(true);
        line = &o.AddComponent<FinishLine>();
        line->BossPlatform = Ref<Transform>(&platform->transform());
        for (const char* name : {"Crowd", "Road"}) {
            line->DisableObjectsOnWIn.emplace_back(&world.CreateObject(name));
            recorder->watched.push_back(line->DisableObjectsOnWIn.back());
        }
        GameObject& body = world.CreateObject("Body");
        body.SetTag("Player");
        player = &body.AddComponent<BoxCollider>();
        GameObject& item = world.CreateObject("Item");
        item.SetTag("Collectible");
        other = &item.AddComponent<BoxCollider>();
    }
    int Crossed() const { return log->CountContaining("crossed"); }

    CrossingRecorder* recorder = nullptr;
    GameObject* platform = nullptr;
    FinishLine* line = nullptr;
    Collider* player = nullptr;
    Collider* other = nullptr;
};

TEST(FinishLine, TheBossPlatformStandsAtHeightZeroFromTheFirstFrame) {
    FinishWorld w;
    w.Frames(1);
    EXPECT_EQ(w.platform->transform().position(), Vec3(3, 0, 120));
}

TEST(FinishLine, ThePlayersFirstEntryEndsTheRunAndHandsOverToTheBatteries) {
    FinishWorld w;
    w.Frames(1);
    w.line->OnTriggerEnter(*w.other); // anything else passes through
    EXPECT_TRUE(w.recorder->heard.empty());
    EXPECT_FALSE(w.line->Used);

    w.line->OnTriggerEnter(*w.player);
    EXPECT_TRUE(w.line->Used);
    // The objects are already off when the battery sequence is due, after "crossed".
    EXPECT_EQ(w.recorder->heard,
              (std::vector<std::string>{"finish", "batteries, objects off, crossed logged"}));
    EXPECT_EQ(w.Crossed(), 1);

    // A second entry (another collider of the body) does nothing at all.
    w.line->OnTriggerEnter(*w.player);
    w.line->OnTriggerEnter(*w.other);
    EXPECT_EQ(w.recorder->heard.size(), 2u);
    EXPECT_EQ(w.Crossed(), 1);
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(FinishLine, AnEmptyListOfObjectsIsAllowed) {
    FinishWorld w;
    w.line->DisableObjectsOnWIn.clear();
    w.Frames(1);
    w.line->OnTriggerEnter(*w.player);
    EXPECT_EQ(w.recorder->heard.size(), 2u);
    EXPECT_EQ(w.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole::test
