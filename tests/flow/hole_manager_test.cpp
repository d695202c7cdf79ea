/*
 * Drives the round controller and the analytics bridge through small scenes built by functions,
 * then reads the effects from the static Instance pointers, the recorded analytics calls, the
 * store and the run events. LoadNow switches scenes at once, while a load asked for during play
 * takes effect at the end of a frame, so those tests run one frame to switch and another for the
 * new scene to start. Each load builds a new controller, which is why Instance is read again
 * afterwards instead of being kept.
 */
#include <gtest/gtest.h>

#include "flow/ga_script.h"
#include "flow/hole_manager.h"
#include "flow_fixture.h"
#include "platform/core/run_event.h"

using namespace sinkhole;
using Reports = std::vector<std::pair<std::string, std::string>>;

namespace {
// The event is a static of HoleManager and outlives any scene, so the listener has to unsubscribe
// when disabled or a later round would call into a destroyed component. Each level builds its own
// listener, so the count restarts at zero with every load.
struct RoundListener : Component {
    int rounds = 0;
    void OnEnable() override { HoleManager::OnROundStart.Subscribe(this, &RoundListener::OnRound); }
    void OnDisable() override { HoleManager::OnROundStart.Unsubscribe(this, &RoundListener::OnRound); }
    void OnRound() { ++rounds; }
};

// A scene's position in the list is its build index, so a test can replace an entry, such as
// scenes[1], as long as it does so before loading it.
struct HoleManagerFixture : ::testing::Test {
    test::FlowWorld t;
    HoleManagerFixture() {
        // Boot (0) and three levels, each with a round controller and the analytics bridge.
        t.scenes.scenes.push_back([](World& w) { w.CreateObject("Boot"); });
        for (int i = 1; i <= 3; ++i)
            t.scenes.scenes.push_back([](World& w) {
                w.CreateObject("GA").AddComponent<GAScript>();
                w.CreateObject("Round").AddComponent<HoleManager>();
                w.CreateObject("Listener").AddComponent<RoundListener>();
            });
    }
    RoundListener* Listener() { return t.world.FindObjectOfType<RoundListener>(); }
    // These scenes hold no canvas, so a tap here cannot land on a control.
    const Vec2 level{270, 300};
};
} // namespace

TEST_F(HoleManagerFixture, FirstStartReportsLevelOneAndATapStartsTheRoundOnce) {
    ASSERT_TRUE(t.world.LoadNow(1));
    t.Frames(1);
    EXPECT_EQ(t.Progressions(), (Reports{{"start", "1"}}));
    EXPECT_EQ(t.world.time.targetFrameRate, 120);
    EXPECT_FALSE(HoleManager::Instance->Roundstarted);
    t.Tap(level);
    EXPECT_TRUE(HoleManager::Instance->Roundstarted);
    EXPECT_EQ(Listener()->rounds, 1);
    t.Tap(level);
    EXPECT_EQ(Listener()->rounds, 1) << "later taps raise nothing";
    EXPECT_EQ(t.events.OfType("round_start").size(), 1u);
}

// This scene has neither listener nor analytics bridge: the flag must be set even when the event
// reaches nobody.
TEST_F(HoleManagerFixture, RoundCountsAsStartedWithoutListeners) {
    t.scenes.scenes[1] = [](World& w) { w.CreateObject("Round").AddComponent<HoleManager>(); };
    ASSERT_TRUE(t.world.LoadNow(1));
    t.Tap(level);
    EXPECT_TRUE(HoleManager::Instance->Roundstarted);
}

TEST_F(HoleManagerFixture, ReloadKeyBeforeTheFirstTapReloadsWithoutFailReportOrAdvert) {
    ASSERT_TRUE(t.world.LoadNow(2));
    t.Frames(1);
    t.PressKey("R");
    t.Frames(1);
    EXPECT_EQ(t.world.sceneLoads(), 2);
    EXPECT_EQ(t.world.activeSceneIndex(), 2);
    // Both reports say 1 although scene 2 is open: the name comes from the stored "Level", which
    // is absent here and counts as 1, not from the scene index.
    EXPECT_EQ(t.Progressions(), (Reports{{"start", "1"}, {"start", "1"}}));
    EXPECT_TRUE(t.events.OfType("ad").empty());
    EXPECT_FALSE(HoleManager::Instance->Roundstarted) << "the reloaded level waits for a tap";
    EXPECT_FALSE(t.store->HasKey("Level"));
}

TEST_F(HoleManagerFixture, RestartKeepsTheLevelAndReportsFailThenStartWithTheSameName) {
    // Stored so that the reported name agrees with the open scene; without it the reports would
    // say 1.
    t.store->SetInt("Level", 2);
    ASSERT_TRUE(t.world.LoadNow(2));
    t.Frames(1);
    HoleManager::Instance->Restart();
    t.Frames(2);
    EXPECT_EQ(t.Progressions(), (Reports{{"start", "2"}, {"fail", "2"}, {"start", "2"}}));
    EXPECT_EQ(t.store->GetInt("Level"), 2);
    EXPECT_EQ(t.world.activeSceneIndex(), 2);
    ASSERT_EQ(t.events.OfType("ad").size(), 1u);
    EXPECT_EQ(t.events.OfType("ad")[0].fields["action"], "request");
}

TEST_F(HoleManagerFixture, WinningReportsTheOldNumberAndTheNextSceneTheNewOne) {
    ASSERT_TRUE(t.world.LoadNow(1));
    t.Frames(1);
    HoleManager::Instance->NextLevel();
    t.Frames(2);
    // The win has to be reported before "Level" goes from 1 to 2; written the other way round, the
    // middle entry would read complete 2.
    EXPECT_EQ(t.Progressions(), (Reports{{"start", "1"}, {"complete", "1"}, {"start", "2"}}));
    EXPECT_EQ(t.world.activeSceneIndex(), 2);
    EXPECT_EQ(t.store->GetInt("Level"), 2);
}

TEST_F(HoleManagerFixture, TimeScaleIsOneOnTheFirstFrameOfEveryLevel) {
    ASSERT_TRUE(t.world.LoadNow(1));
    t.Frames(1);
    HoleManager::Instance->NextLevel();
    // Set after NextLevel, so that only the new level's first frame can be what restores the
    // scale; a reset inside NextLevel would not pass.
    t.world.time.timeScale = 0.5f; // a slowed-down finale, or an advert, left the game slow
    t.Frames(1);                   // the load takes effect at the end of this frame
    EXPECT_FLOAT_EQ(t.world.time.timeScale, 0.5f);
    t.Frames(1);
    EXPECT_FLOAT_EQ(t.world.time.timeScale, 1.0f);
}

TEST_F(HoleManagerFixture, SecondControllerInOneSceneRemovesItselfAndTheFirstAloneRaises) {
    t.scenes.scenes[1] = [](World& w) {
        w.CreateObject("Round").AddComponent<HoleManager>();
        w.CreateObject("Round2").AddComponent<HoleManager>();
        w.CreateObject("Listener").AddComponent<RoundListener>();
    };
    ASSERT_TRUE(t.world.LoadNow(1));
    GameObject* first = t.world.Find("Round");
    GameObject* second = t.world.Find("Round2");
    t.Frames(1);
    EXPECT_EQ(HoleManager::Instance.get(), first->GetComponent<HoleManager>());
    EXPECT_EQ(second->GetComponent<HoleManager>(), nullptr) << "the component went, not the object";
    EXPECT_NE(t.world.Find("Round2"), nullptr);
    t.Tap(level);
    // Had the second controller stayed, the same tap could raise the event twice and give 2.
    EXPECT_EQ(Listener()->rounds, 1);
}

TEST_F(HoleManagerFixture, OnATouchDeviceTheFirstTouchWithATapStartsTheRound) {
    // Set before the load, so that the controller already finds a device when it starts.
    t.world.application.isEditor = false;
    ASSERT_TRUE(t.world.LoadNow(1));
    t.Frames(2);
    EXPECT_FALSE(HoleManager::Instance->IsEditor);
    // The touch is never lifted: its beginning alone starts the round, within one frame.
    t.input->TouchBegan(3, level);
    t.Frames(1);
    EXPECT_TRUE(HoleManager::Instance->Roundstarted);
}

TEST(GAScript, TwoInOneSceneLeaveOneAndBothAskForInitialisation) {
    test::FlowWorld t;
    t.scenes.scenes.push_back([](World& w) {
        w.CreateObject("GA1").AddComponent<GAScript>();
        w.CreateObject("GA2").AddComponent<GAScript>();
    });
    t.scenes.scenes.push_back([](World& w) { w.CreateObject("GA3").AddComponent<GAScript>(); });
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(1);
    EXPECT_EQ(t.world.Find("GA2"), nullptr) << "the duplicate removes its whole object";
    // The duplicate asks for initialisation too before it goes, so two calls are expected from one
    // surviving component.
    int inits = 0;
    for (const AnalyticsCall& c : t.services.recordedAnalytics->calls())
        inits += c.kind == AnalyticsCall::Kind::Initialize;
    EXPECT_EQ(inits, 2);
    GAScript* first = GAScript::Instance.get();
    t.world.RequestLoad(1);
    // The first frame ends with the load; in the second, GA3 finds the survivor registered and
    // removes itself.
    t.Frames(2);
    EXPECT_EQ(GAScript::Instance.get(), first) << "the first survives the load and stays registered";
    EXPECT_EQ(t.world.FindObjectsOfType<GAScript>().size(), 1u);
}

namespace {
// A level whose canvas holds one button across the bottom of the screen.
void LevelWithOffer(World& w) {
    w.CreateObject("Round").AddComponent<HoleManager>();
    w.CreateObject("Listener").AddComponent<RoundListener>();
    test::OfferAcrossTheBottom(w).AddComponent<Button>();
}
} // namespace

TEST(HoleManagerPointer, TapOnAControlLogsUIAndTheNextTapOutsideStartsTheRound) {
    for (bool editor : {true, false}) {
        test::FlowWorld t;
        t.world.application.isEditor = editor;
        t.scenes.scenes.push_back(LevelWithOffer);
        ASSERT_TRUE(t.world.LoadNow(0));
        t.Frames(1);
        // The control covers the bottom fifth of a 960 pixel high screen, up to 192, so y = 50
        // falls on it and y = 600 well outside.
        const Vec2 onOffer{270, 50}, onLevel{270, 600};
        if (editor) {
            t.Tap(onOffer);
        } else {
            t.input->TouchBegan(1, onOffer);
            t.Frames(1);
            // Lifted before the next touch begins, so that touch 2 is the only one down on the
            // level.
            t.input->TouchEnded(1, onOffer);
            t.Frames(1);
        }
        EXPECT_FALSE(HoleManager::Instance->Roundstarted) << "editor " << editor;
        EXPECT_GE(t.log->Count("UI"), 1u) << "editor " << editor;
        if (editor) {
            t.Tap(onLevel);
        } else {
            t.input->TouchBegan(2, onLevel);
            t.Frames(1);
        }
        EXPECT_TRUE(HoleManager::Instance->Roundstarted) << "editor " << editor;
        EXPECT_EQ(t.world.FindObjectOfType<RoundListener>()->rounds, 1);
    }
}
