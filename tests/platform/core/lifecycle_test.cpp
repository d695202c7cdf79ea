/*
 * Drives worlds through loads and frames and compares the callbacks their components receive with
 * an expected order. Recorders append lines such as "A.Awake" to a Journal, which tests clear
 * between steps so that a comparison covers the latest step alone. Scenes come from
 * FunctionScenes, whose functions build the objects when the world loads their index. Where the
 * exact number of fixed steps matters, the target frame rate is set to 50, which gives one per
 * frame.
 */
#include <gtest/gtest.h>

#include "platform/core/run_event.h"
#include "platform/core/world.h"
#include "recorder.h"
#include "support/test_world.h"

using namespace sinkhole;
using test::FunctionScenes;
using test::Journal;
using test::Recorder;
using Lines = std::vector<std::string>;

namespace {
// On an active object outside a load, Awake and OnEnable run inside AddComponent, before the
// caller holds the recorder, so the journal is handed over through the static fields. They are set
// again on the instance for the cases where Awake comes later, as on an inactive object or while a
// scene is being built. Clearing next in between keeps a later recorder from picking up this
// journal.
Recorder& AddRecorder(GameObject& o, Journal& j, const std::string& label = {}) {
    Recorder::next = &j;
    Recorder::nextLabel = label.empty() ? o.name() : label;
    auto& r = o.AddComponent<Recorder>();
    Recorder::next = nullptr;
    r.journal = &j;
    r.label = label.empty() ? o.name() : label;
    return r;
}
} // namespace

TEST(Lifecycle, SceneLoadAwakesAndEnablesInFileOrderThenStartsOnTheNextFrame) {
    Journal j; // outlives the world, whose teardown still disables the recorders
    test::TestWorld t;
    FunctionScenes scenes;
    scenes.scenes.push_back([&](World& w) {
        GameObject& a = w.CreateObject("A");
        AddRecorder(a, j);
        GameObject& child = w.CreateObject("A1", &a.transform());
        AddRecorder(child, j);
        GameObject& hidden = w.CreateObject("Hidden");
        hidden.SetActive(false);
        AddRecorder(hidden, j);
        GameObject& b = w.CreateObject("B");
        // B is disabled after its recorder was added, yet it gets no OnEnable: during a load the
        // awake pass waits until the scene function has returned.
        AddRecorder(b, j).SetEnabled(false);
    });
    t.world.SetSceneSource(&scenes);
    t.world.time.targetFrameRate = 50; // one fixed step per frame
    ASSERT_TRUE(t.world.LoadNow(0));
    // Awake then enable per component, in creation order; the inactive object waits; the disabled
    // component is awoken but not enabled; nothing has started yet.
    EXPECT_EQ(j.lines, (Lines{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake"}));
    j.Clear();
    t.Frames(1);
    EXPECT_EQ(j.lines, (Lines{"A.Start", "A1.Start", "A.FixedUpdate", "A1.FixedUpdate", "A.Update",
                              "A1.Update", "A.LateUpdate", "A1.LateUpdate"}));
}

TEST(Lifecycle, ExecutionOrderRunsLowerOrdersFirstWithinEachCallback) {
    Journal j;
    test::TestWorld t;
    t.world.time.targetFrameRate = 50;
    GameObject& late = t.world.CreateObject("Default");
    AddRecorder(late, j);
    GameObject& early = t.world.CreateObject("Early");
    // Added without AddRecorder, so its Awake finds no journal and goes unrecorded. The default
    // recorder was created first, so creation order alone would put Early second.
    auto& e = early.AddComponent<test::EarlyRecorder>();
    e.journal = &j;
    e.label = "Early";
    j.Clear();
    t.Frames(1);
    // With one fixed step the frame writes two Start lines at 0 and 1, two FixedUpdate lines at 2
    // and 3, then the Update lines at 4 and 5.
    ASSERT_GE(j.lines.size(), 6u);
    EXPECT_EQ(j.lines[0], "Early.Start");
    EXPECT_EQ(j.lines[1], "Default.Start");
    EXPECT_EQ(j.lines[4], "Early.Update");
    EXPECT_EQ(j.lines[5], "Default.Update");
}

TEST(Lifecycle, DeactivateAndReactivateRunDisableAndEnableButStartOnlyOnce) {
    Journal j;
    test::TestWorld t;
    GameObject& parent = t.world.CreateObject("P");
    GameObject& child = t.world.CreateObject("C", &parent.transform());
    AddRecorder(parent, j);
    Recorder& off = AddRecorder(child, j);
    t.Frames(1);
    // Clears the component's own flag, which is separate from the object's active state.
    // Deactivating the parent therefore sends the child no second OnDisable, and reactivating it
    // does not enable the child's component.
    off.SetEnabled(false);
    j.Clear();
    parent.SetActive(false);
    EXPECT_EQ(j.lines, (Lines{"P.OnDisable"}));
    // The child's own flag stays set; it is inactive in the hierarchy because its parent is.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    j.Clear();
    t.Frames(1);
    EXPECT_TRUE(j.lines.empty()) << "an inactive object gets no updates";
    parent.SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"P.OnEnable"})) << "only components whose flag is set are enabled again";
    j.Clear();
    t.Frames(1);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "P.Start"), 0);
}

TEST(Lifecycle, ObjectInactiveAtLoadIsAwokenOnFirstActivationAndDisabledComponentStartsOnFirstEnable) {
    Journal j;
    test::TestWorld t;
    GameObject* hidden = nullptr;
    Recorder* disabled = nullptr;
    FunctionScenes scenes;
    scenes.scenes.push_back([&](World& w) {
        hidden = &w.CreateObject("Hidden");
        hidden->SetActive(false);
        AddRecorder(*hidden, j);
        disabled = &AddRecorder(w.CreateObject("Off"), j);
        disabled->SetEnabled(false);
    });
    t.world.SetSceneSource(&scenes);
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(2);
    // Awake depends on the object being active, not on the component's flag: Off is awoken though
    // disabled, while Hidden gets nothing even after two frames.
    EXPECT_EQ(j.lines, (Lines{"Off.Awake"}));
    j.Clear();
    hidden->SetActive(true);
    disabled->SetEnabled(true);
    // Awake and OnEnable run inside SetActive and SetEnabled, with no frame in between. Off was
    // awoken at load, so it gets OnEnable alone. Start waits for the next frame for both.
    EXPECT_EQ(j.lines, (Lines{"Hidden.Awake", "Hidden.OnEnable", "Off.OnEnable"}));
    j.Clear();
    t.Frames(1);
    EXPECT_EQ(j.lines[0], "Hidden.Start");
    EXPECT_EQ(j.lines[1], "Off.Start");
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndSilencesTheComponent) {
    Journal j;
    test::TestWorld t;
    t.world.time.targetFrameRate = 50;
    GameObject& victim = t.world.CreateObject("Victim");
    GameObject& child = t.world.CreateObject("Child", &victim.transform());
    AddRecorder(victim, j);
    AddRecorder(child, j);
    GameObject& killer = t.world.CreateObject("Killer");
    Recorder& k = AddRecorder(killer, j);
    Ref<GameObject> victimRef(victim);
    // Gets the Start calls out of the way, so that the frame compared below holds none.
    t.Frames(1);
    k.onUpdate = [&](Recorder&) {
        t.world.Destroy(victim);
        EXPECT_TRUE(victimRef.IsAlive()) << "destroy is a request carried out at the end of the frame";
    };
    j.Clear();
    t.Frames(1);
    // Victim and its child updated before the killer; after the request they get only disable and destroy.
    EXPECT_EQ(j.lines, (Lines{"Victim.FixedUpdate", "Child.FixedUpdate", "Killer.FixedUpdate",
                              "Victim.Update", "Child.Update", "Killer.Update", "Killer.LateUpdate",
                              "Victim.OnDisable", "Child.OnDisable", "Victim.OnDestroy", "Child.OnDestroy"}));
    EXPECT_FALSE(victimRef.IsAlive());
    EXPECT_EQ(t.world.roots().size(), 1u);
}

TEST(Lifecycle, RemovingOwnComponentKeepsTheObject) {
    Journal j;
    test::TestWorld t;
    GameObject& o = t.world.CreateObject("O");
    Recorder& r = AddRecorder(o, j);
    AddRecorder(o, j, "Other");
    // Destroying a component instead of its object removes just that one. The request comes from
    // Start, and the component is silenced at once: it misses even the Update of the same frame,
    // while Other gets one in each of the two frames.
    r.onStart = [&](Recorder& self) { t.world.Destroy(self); };
    t.Frames(2);
    EXPECT_EQ(o.components().size(), 1u);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "O.Update"), 0);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "Other.Update"), 2);
}

TEST(Lifecycle, SceneLoadIsDeferredAndRefsOfTheOldSceneReadAsAbsent) {
    Journal j;
    test::TestWorld t;
    FunctionScenes scenes;
    Ref<Recorder> first;
    scenes.scenes.push_back(
        [&](World& w) { first = Ref<Recorder>(AddRecorder(w.CreateObject("First"), j)); });
    scenes.scenes.push_back([&](World& w) { AddRecorder(w.CreateObject("Second"), j); });
    t.world.SetSceneSource(&scenes);
    ASSERT_TRUE(t.world.LoadNow(0));
    // Created after the load, Keeper would go with the active scene if it were not marked to
    // survive.
    GameObject& keeper = t.world.CreateObject("Keeper");
    t.world.DontDestroyOnLoad(keeper);
    t.Frames(1);
    // The hook runs while the frame is walking its component lists, so it can just ask for the
    // load; the switch happens after the frame's callbacks.
    first->onUpdate = [&](Recorder&) { t.world.RequestLoad(1); };
    j.Clear();
    t.Frames(1);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_FALSE(first.IsAlive());
    // The old scene is disabled and destroyed before the new one is awoken and enabled.
    const Lines tail(j.lines.end() - 4, j.lines.end());
    EXPECT_EQ(tail, (Lines{"First.OnDisable", "First.OnDestroy", "Second.Awake", "Second.OnEnable"}));
    EXPECT_NE(t.world.Find("Keeper"), nullptr);
    EXPECT_EQ(t.world.sceneLoads(), 2);
    // One event per load: the first for LoadNow(0), the second for the requested load of scene 1.
    ASSERT_EQ(t.events.OfType("scene").size(), 2u);
    EXPECT_EQ(t.events.OfType("scene")[1].fields["index"], 1);
}

TEST(Lifecycle, LoadOutsideTheBuildListLeavesAClearErrorState) {
    test::TestWorld t;
    FunctionScenes scenes;
    scenes.scenes.push_back([](World& w) { w.CreateObject("Only"); });
    t.world.SetSceneSource(&scenes);
    // One scene is listed, so index 0 is the one valid choice. The refused load leaves the active
    // index at -1, its value before any scene is loaded.
    EXPECT_FALSE(t.world.LoadNow(3));
    ASSERT_TRUE(t.world.loadError().has_value());
    EXPECT_NE(t.world.loadError()->find("build index 3"), std::string::npos);
    EXPECT_EQ(t.world.activeSceneIndex(), -1);
    t.Frames(2); // a world without a scene still runs frames
}

TEST(Lifecycle, ComponentsCreatedDuringUpdateStartNextFrame) {
    Journal j;
    test::TestWorld t;
    GameObject& spawner = t.world.CreateObject("Spawner");
    Recorder& s = AddRecorder(spawner, j);
    bool spawned = false;
    s.onUpdate = [&](Recorder&) {
        // The hook runs again in the second frame; without this guard it would spawn another
        // object then.
        if (spawned) return;
        spawned = true;
        AddRecorder(t.world.CreateObject("Spawned"), j);
    };
    t.Frames(1);
    // The new object is active, so its Awake runs inside AddComponent, in the middle of the
    // spawner's Update. Its own Start and Update have to wait, and Start then opens the next
    // frame.
    EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "Spawned.Awake"), j.lines.end());
    EXPECT_EQ(std::find(j.lines.begin(), j.lines.end(), "Spawned.Update"), j.lines.end());
    j.Clear();
    t.Frames(1);
    EXPECT_EQ(j.lines[0], "Spawned.Start");
}

TEST(Lifecycle, DestroyingAnObjectThatNeverWokeLeavesNothingBehindInTheUpdateLists) {
    Journal j;
    test::TestWorld t;
    GameObject& sleeper = t.world.CreateObject("Sleeper");
    sleeper.SetActive(false);
    AddRecorder(sleeper, j); // never awoken: its object was never active
    t.Frames(1);
    t.world.Destroy(sleeper);
    t.Frames(1);
    // Components created later are merged into the same sorted lists; a freed entry would be read here.
    for (int i = 0; i < 50; ++i)
        AddRecorder(t.world.CreateObject("Later" + std::to_string(i)), j);
    t.Frames(2);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "Sleeper.OnDestroy"), 0) << "it never woke";
    // The last one created has its Start and first Update in the same frame, so two frames give
    // two updates.
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "Later49.Update"), 2);
}

TEST(Lifecycle, ComponentIsFoundByTheTypeNameScenesUse) {
    Journal j;
    test::TestWorld t;
    GameObject& o = t.world.CreateObject("O");
    Recorder& r = AddRecorder(o, j);
    EXPECT_EQ(o.GetComponentByTypeName(r.type().name), &r);
    EXPECT_EQ(o.GetComponentByTypeName("NoSuchType"), nullptr);
}

namespace {
// Calls LoadNow from the callback it is told to, the way a component mistaking it for RequestLoad would.
struct LoadsNow : Component {
    int from = 0; // 0 Awake, 1 Update
    // Starts as true so that a callback which never ran fails the check, just as a load that went
    // through would.
    bool loaded = true;
    void Awake() override {
        // The scene function sets from after AddComponent returns. This still reads the right
        // value, because a load awakes components once that function is done.
        if (from == 0) loaded = world().LoadNow(1).ok();
    }
    void Update() override {
        if (from == 1) loaded = world().LoadNow(1).ok();
    }
};
} // namespace

// A load frees the component lists that a frame (or a load's own awake pass) is walking.
TEST(Lifecycle, LoadNowIsRefusedDuringAFrameOrALoadAndNamesRequestLoad) {
    for (int from : {0, 1}) {
        test::TestWorld t;
        FunctionScenes scenes;
        scenes.scenes.push_back([from](World& w) {
            for (int i = 0; i < 3; ++i)
                w.CreateObject("Loader" + std::to_string(i)).AddComponent<LoadsNow>().from = from;
        });
        scenes.scenes.push_back([](World& w) { w.CreateObject("Other"); });
        t.world.SetSceneSource(&scenes);
        ASSERT_TRUE(t.world.LoadNow(0));
        // Gives the loaders of the second round their Update. Those of the first round have
        // already tried from Awake, inside LoadNow(0).
        t.Frames(1);
        EXPECT_EQ(t.world.activeSceneIndex(), 0) << "from " << from;
        for (LoadsNow* l : t.world.FindObjectsOfType<LoadsNow>())
            EXPECT_FALSE(l->loaded);
        // Three loaders try once each, and the world and its log are new in each round, so the
        // count is exactly 3.
        EXPECT_EQ(t.log->CountContaining("use RequestLoad"), 3u);
        EXPECT_TRUE(t.world.LoadNow(1)) << "between frames it loads";
    }
}

// Kept through loads, an object under another survives alone: it leaves its parent, which goes with
// its scene.
TEST(Lifecycle, AChildKeptThroughLoadsLeavesItsParentAndSurvivesAlone) {
    test::TestWorld t;
    FunctionScenes scenes;
    Ref<GameObject> parent, kept;
    scenes.scenes.push_back([&](World& w) {
        GameObject& services = w.CreateObject("Services");
        services.transform().SetPosition(Vec3(1, 2, 3));
        GameObject& bridge = w.CreateObject("Bridge", &services.transform());
        bridge.transform().SetLocalPosition(Vec3(0, 1, 0));
        parent = Ref<GameObject>(services);
        kept = Ref<GameObject>(bridge);
    });
    scenes.scenes.push_back([](World& w) { w.CreateObject("Other"); });
    t.world.SetSceneSource(&scenes);
    ASSERT_TRUE(t.world.LoadNow(0));
    t.world.DontDestroyOnLoad(*kept);
    EXPECT_EQ(kept->transform().parent(), nullptr);
    // The parent stands at (1, 2, 3) and the child at local (0, 1, 0), which makes (1, 3, 3) in
    // the world. Leaving the parent must rewrite the local position to keep that.
    EXPECT_EQ(kept->transform().position(), Vec3(1, 3, 3)) << "its world pose stays";
    ASSERT_TRUE(t.world.LoadNow(1));
    EXPECT_FALSE(parent.IsAlive());
    EXPECT_TRUE(kept.IsAlive());
}

TEST(Lifecycle, AComponentSittingOutFixedUpdateMissesOnlyThatAndRejoinsInItsPlace) {
    Journal j;
    test::TestWorld t;
    t.world.time.targetFrameRate = 50; // one fixed step per frame
    AddRecorder(t.world.CreateObject("A"), j);
    Recorder& b = AddRecorder(t.world.CreateObject("B"), j);
    AddRecorder(t.world.CreateObject("C"), j);
    GameObject& gone = t.world.CreateObject("Gone");
    Recorder& g = AddRecorder(gone, j);
    t.Frames(1);
    // Returns the fixed updates of all recorders and every callback of B, then clears the journal,
    // so each call covers what was written since the last clearing.
    const auto fixedAndB = [&] {
        Lines out;
        for (const std::string& line : j.lines)
            if (line.ends_with(".FixedUpdate") || line.starts_with("B.")) out.push_back(line);
        j.Clear();
        return out;
    };
    fixedAndB();
    b.SitOutFixedUpdate(true);
    g.SitOutFixedUpdate(true);
    t.Frames(1);
    EXPECT_EQ(fixedAndB(), (Lines{"A.FixedUpdate", "C.FixedUpdate", "B.Update", "B.LateUpdate"}));
    // Rejoining twice adds nothing, and one that rejoins on its way out leaves no entry behind.
    b.SitOutFixedUpdate(false);
    b.SitOutFixedUpdate(false);
    t.world.Destroy(gone);
    // Gone is already marked for destruction but still exists until the frame ends, so this call
    // reaches a live component. The next frame carries out the destruction and its lines are
    // dropped; the one after must show no trace of Gone.
    g.SitOutFixedUpdate(false);
    t.Frames(1);
    j.Clear();
    t.Frames(1);
    // B stands between A and C again instead of at the end, and once despite the two calls.
    EXPECT_EQ(fixedAndB(),
              (Lines{"A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "B.Update", "B.LateUpdate"}));
}
