/*
 * Loads scenes from JSON content into a world and checks the objects, references, bindings and
 * life-cycle calls that come out. Most tests build a Loaded, which opens a content root, hands its
 * source to a world and loads one scene by index; the others write a small root inline so that the
 * JSON stands beside the expectations. Values and calls land in public members of the test
 * component types, where the expectations read them. LifeRecorder::journal is static, so a test
 * points it at its own vector before loading and sets it back to null at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/field_value.h"
#include "platform/scene/test_types.h"
#include "support/expect_near.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The registry is declared first because the constructor body opens the content with it; members
// are destroyed in reverse order, so it also goes last.
struct Loaded {
    TypeRegistry types = TestTypes();
    TestWorld tw;
    std::unique_ptr<Content> content;
    // gtest's ASSERT macros cannot be used in a constructor, so a failed open is recorded with
    // ADD_FAILURE and a return. Content then stays null and the world has no scene.
    explicit Loaded(const std::filesystem::path& root, int scene = 0) {
        auto opened = Content::Open(root, types);
        if (!opened) {
            ADD_FAILURE() << opened.error().front().Line();
            return;
        }
        content = std::move(opened).value();
        // The source belongs to the content, so the world's pointer depends on the content held by
        // this object. It has to be set before LoadNow, which takes the scene index from it.
        tw.world.SetSceneSource(&content->source());
        EXPECT_TRUE(tw.world.LoadNow(scene)) << tw.world.loadError().value_or("");
    }
};

using test::ExpectNear;

TEST(SceneLoader, BuildsTreeWithTransformsAndEveryFieldKind) {
    Loaded l(Fixture("good"));
    World& w = l.tw.world;
    ASSERT_EQ(w.roots().size(), 2u);
    GameObject* panel = At(w, "Panel");
    GameObject* child = At(w, "Panel/Child");
    GameObject* target = At(w, "Target");
    // The lookups return null for a missing object, and the code below dereferences all three, so
    // the test stops here instead of crashing.
    ASSERT_TRUE(panel && child && target);
    EXPECT_EQ(w.roots()[0], panel); // file order
    EXPECT_EQ(panel->tag(), "Finish");
    EXPECT_FALSE(child->activeSelf());
    ExpectNear(panel->transform().position(), {1, 2, 3});
    ExpectNear(panel->transform().localScale(), {2, 2, 2});
    // Euler (0, 90, 0) turns +z into +x; the child at local +y sits one scaled unit up.
    ExpectNear(panel->transform().forward(), {1, 0, 0});
    // Height by numbers: local y 1 times the panel's scale 2, plus the panel's own y 2, gives 4.
    // The panel's turn is about y, so it does not move the child sideways.
    ExpectNear(child->transform().position(), {1, 4, 3});

    auto* e = panel->GetComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->size, Vec2(4, 5));
    EXPECT_EQ(e->offset, Vec3(1, 0, -1));
    EXPECT_FLOAT_EQ(e->tint.r, 1.0f);
    // 128 of 255 is about 0.502, which has no exact float, hence a tolerance where the channels at
    // 0 and 1 need none.
    EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(e->tint.b, 0.0f);
    EXPECT_NEAR(e->tint.a, 128 / 255.0f, 1e-6);
    ExpectNear(e->turn * kForward, {0, -1, 0}); // Euler (90, 0, 0) tips +z down
    EXPECT_EQ(e->mode, Mode::Fast);
    EXPECT_THAT(e->numbers, ElementsAre(1, 2, 3));

    // References, the first two forward: Target is created after Panel.
    auto targets = target->GetComponents<Target>();
    // The object carries two components of one type, so comparing with targets[0] shows which one
    // a reference picks: the first.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(e->other.get(), target);
    EXPECT_EQ(e->otherTransform.get(), &child->transform());
    EXPECT_EQ(e->target.get(), targets[0]);
    EXPECT_EQ(e->targetImplicit.get(), targets[0]);
    EXPECT_EQ(e->targetById.get(), targets[0]);
    // A null entry keeps its place in the list. If it were dropped, the size would be 2 and the
    // child would move to index 1.
    ASSERT_EQ(e->objects.size(), 3u);
    EXPECT_EQ(e->objects[0].get(), panel);
    EXPECT_FALSE(e->objects[1]);
    EXPECT_EQ(e->objects[2].get(), child);

    auto* disabled = child->GetComponent<Everything>();
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->enabled());
    EXPECT_EQ(disabled->needed.get(), child);
    EXPECT_EQ(l.content->sceneName(0), "Main");
    EXPECT_EQ(l.content->sceneName(1), "placements"); // no name given: the file stem
}

// The two Target components tell the kinds of binding apart: an object-wide call changes both,
// while a call bound to one component leaves the other at its initial zero. Each Invoke has taken
// effect by the time it returns, so no frame is run in between.
TEST(SceneLoader, BindingsCallWithFixedAndFieldReadArguments) {
    Loaded l(Fixture("good"));
    World& w = l.tw.world;
    auto* e = At(w, "Panel")->GetComponent<Everything>();
    auto targets = At(w, "Target")->GetComponents<Target>();
    ASSERT_EQ(targets.size(), 2u);

    e->onPress.Invoke(); // object-wide: every component that declares the method
    EXPECT_EQ(targets[0]->restarts, 1);
    EXPECT_EQ(targets[1]->restarts, 1);
    e->onCount.Invoke(); // one component by type
    EXPECT_EQ(targets[0]->count, 3);
    EXPECT_EQ(targets[1]->count, 0);
    e->onSpeed.Invoke(); // a component by id; int 2 converted for a float method
    EXPECT_FLOAT_EQ(targets[0]->speed, 2.0f);
    EXPECT_FLOAT_EQ(targets[1]->speed, 0.0f);

    // Field-read arguments are read at the call, not at load.
    e->label = "changed";
    e->onSay.Invoke();
    EXPECT_EQ(targets[0]->said, "changed");
    // Target starts with its flag false, so this round alone could not tell a call from no call;
    // the round with true shows that the argument arrives.
    e->flag = false;
    e->onAll.Invoke();
    EXPECT_FALSE(targets[0]->flag);
    e->flag = true;
    e->onAll.Invoke();
    EXPECT_TRUE(targets[0]->flag);
    EXPECT_TRUE(targets[1]->flag);
    // A failing binding is counted by the world and Invoke still returns, so the count is checked
    // separately.
    EXPECT_EQ(w.faultCount(), 0);
}

// Registered stores itself in a static reference when it wakes, and the binding's argFrom names
// that type and a field. The test follows the value through three states: as loaded, changed after
// loading, and with no instance at all.
TEST(SceneLoader, BindingReadsTheRegisteredInstanceAtTheCall) {
    // The prefab cannot name the object that carries the instance; it names the type instead.
    TempContent content(
        {{"build.json", R"({"scenes": ["scenes/s.json"]})"},
         {"prefabs/panel.json",
          R"({"name": "Panel", "components": {"Target": {"id": "sayer"}, "Everything": {"needed": null,
                "onSay": {"target": "sayer", "method": "Say", "argFrom": {"instance": "Registered", "field": "label"}}}}})"},
         {"scenes/s.json", R"({"objects": [{"name": "R", "components": {"Registered": {"label": "first"}}},
                                           {"prefab": "prefabs/panel.json"}]})"}});
    TypeRegistry types = TestTypes();
    // Everything's needed field is required, and the prefab's explicit null is enough to satisfy
    // that.
    auto opened = Content::Open(content.root, types);
    ASSERT_TRUE(opened);
    // A reference into opened, not a copy. Opened is declared before the world and so is destroyed
    // after it, which keeps the source pointer good to the end.
    auto& loaded = *opened;
    TestWorld tw;
    tw.world.SetSceneSource(&loaded->source());
    ASSERT_TRUE(tw.world.LoadNow(0)) << tw.world.loadError().value_or("");
    auto* e = At(tw.world, "Panel")->GetComponent<Everything>();
    auto* sayer = At(tw.world, "Panel")->GetComponent<Target>();

    e->onSay.Invoke();
    EXPECT_EQ(sayer->said, "first");
    Registered::Instance->label = "later";
    e->onSay.Invoke();
    EXPECT_EQ(sayer->said, "later");
    EXPECT_EQ(tw.world.faultCount(), 0);

    // With no instance registered the call is a fault of the scene and the method is not called.
    Registered::Instance.Reset();
    // Cleared so that a call which still went through would show; otherwise the old text "later"
    // would remain either way.
    sayer->said.clear();
    e->onSay.Invoke();
    EXPECT_EQ(sayer->said, "");
    EXPECT_EQ(tw.world.faultCount(), 1);
    EXPECT_TRUE(LogHas(*tw.log, "no Registered is registered"));
}

// Scene 1 repeats objects and prefabs. Copies get their index, counted from 0, after the name,
// while an object placed once keeps its plain name.
TEST(SceneLoader, RepeatedPlacementsNameAndPlaceEachCopy) {
    Loaded l(Fixture("good"), 1);
    World& w = l.tw.world;
    std::vector<std::string> names;
    for (GameObject* r : w.roots())
        names.push_back(r->name());
    EXPECT_THAT(names, ElementsAre("Coin (0)", "Coin (1)", "Coin (2)", "Cube (0)", "Cube (1)", "Cube (2)",
                                   "Cube (3)", "Bomb (0)", "Bomb (1)", "Pointer"));
    ExpectNear(At(w, "Coin (2)")->transform().position(), {0, 0, 14});
    EXPECT_EQ(At(w, "Coin (1)")->tag(), "Collectible");
    // Grid: x runs fastest, then z.
    ExpectNear(At(w, "Cube (1)")->transform().position(), {1, 0, 20});
    // Four cubes stand in two columns, x -1 and 1, and two rows, z 20 and 23. Index 1 is the
    // second column of the first row; index 2 goes back to the first column in the next row.
    ExpectNear(At(w, "Cube (2)")->transform().position(), {-1, 0, 23});
    ExpectNear(At(w, "Bomb (1)")->transform().position(), {6, 0, 2});
    EXPECT_TRUE(At(w, "Cube (3)")->GetComponent<Target>());

    // Each copy's inner references point into that copy.
    for (const char* coin : {"Coin (0)", "Coin (1)", "Coin (2)"}) {
        // The copies share one description, so resolving its references across the whole scene
        // would send all three coins to the same object.
        auto* e = At(w, coin)->GetComponent<Everything>();
        EXPECT_EQ(e->other.get(), At(w, std::string(coin) + "/Body/Hole")) << coin;
        EXPECT_EQ(e->needed.get(), At(w, coin)) << coin;
    }
    // The opposite direction: an object outside the copies reaches one particular copy, or a child
    // inside it, by its indexed name.
    auto* pointer = At(w, "Pointer")->GetComponent<Everything>();
    EXPECT_EQ(pointer->other.get(), At(w, "Coin (2)"));
    EXPECT_EQ(pointer->otherTransform.get(), &At(w, "Coin (1)/Body/Hole")->transform());
    EXPECT_EQ(pointer->needed.get(), At(w, "Coin (0)"));
}

// Objects wake depth first, a child right after its parent and before the next root. An inactive
// object gets no callback until it is activated. A disabled component on an active object gets
// Awake, but neither OnEnable nor Start.
TEST(SceneLoader, LifeCycleRunsInFileOrderAndStartsNextFrame) {
    TempContent c({{"build.json", R"({"scenes": ["scenes/a.json"]})"}, {"scenes/a.json", R"({"objects": [
                      {"name": "A", "components": {"LifeRecorder": {}}, "children": [
                        {"name": "A1", "components": {"LifeRecorder": {}}}]},
                      {"name": "Off", "active": false, "components": {"LifeRecorder": {}}},
                      {"name": "Quiet", "components": {"LifeRecorder": {"enabled": false}}},
                      {"name": "B", "components": {"LifeRecorder": {}}}]})"}});
    std::vector<std::string> journal;
    LifeRecorder::journal = &journal;
    {
        // The inner block destroys the world while the journal is still set and alive, so the
        // static pointer is cleared only when no component is left.
        Loaded l(c.root);
        EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "Quiet.Awake",
                                         "B.Awake", "B.OnEnable"));
        journal.clear();
        l.tw.Frames(1);
        EXPECT_THAT(journal, ElementsAre("A.Start", "A1.Start", "B.Start"));
        journal.clear();
        // Activation wakes the object inside the call. Start is not in the list because no frame
        // has run since.
        At(l.tw.world, "Off")->SetActive(true);
        EXPECT_THAT(journal, ElementsAre("Off.Awake", "Off.OnEnable"));
    }
    LifeRecorder::journal = nullptr;
}

TEST(SceneLoader, BrokenSceneLeavesTheWorldWithoutAScene) {
    TempContent c(
        {{"build.json", R"({"scenes": ["scenes/good.json", "scenes/bad.json"]})"},
         {"scenes/good.json", R"({"objects": [{"name": "Keep", "components": {"LifeRecorder": {}}}]})"},
         {"scenes/bad.json", R"({"objects": [{"name": "X", "components": {"LifeRecorder": {}}},
                                                       {"name": "Y", "components": {"Nope": {}}}]})"}});
    std::vector<std::string> journal;
    LifeRecorder::journal = &journal;
    {
        // Opening the root succeeds although bad.json names an unknown type; the error appears
        // only when that scene is loaded.
        Loaded l(c.root);
        World& w = l.tw.world;
        // Loading the good scene wrote Keep's callbacks, which must not count against the broken
        // one.
        journal.clear();
        EXPECT_FALSE(w.LoadNow(1));
        ASSERT_TRUE(w.loadError());
        // The message gives the file, the index and name of the object, and the component. X comes
        // before Y and is valid, yet it must not wake either, so errors have to be found before
        // any Awake runs.
        EXPECT_EQ(*w.loadError(),
                  "scenes/bad.json:objects[1](Y).components.Nope: unknown component type 'Nope'");
        EXPECT_TRUE(w.roots().empty());
        // Keep is gone too: a failed load does not fall back to the scene that was active before,
        // and -1 stands for no scene.
        EXPECT_EQ(w.activeSceneIndex(), -1);
        // Nothing of the broken scene woke up.
        EXPECT_TRUE(journal.empty());
        // Running frames without a scene has to work as well.
        l.tw.Frames(2);
        EXPECT_TRUE(w.LoadNow(0)); // the good scene still loads after a broken one
        EXPECT_EQ(w.roots().size(), 1u);
    }
    LifeRecorder::journal = nullptr;
}

TEST(SceneLoader, SetFieldFromJsonWritesPlainValuesAndRefusesReferences) {
    TestWorld tw;
    auto& e = tw.world.CreateObject("E").AddComponent<Everything>();
    const TypeInfo& t = TypeOf<Everything>();
    EXPECT_TRUE(SetFieldFromJson(e, *t.FindField("offset"), nlohmann::json::array({1, 2, 3})));
    EXPECT_EQ(e.offset, Vec3(1, 2, 3));
    EXPECT_TRUE(SetFieldFromJson(e, *t.FindField("mode"), "fast"));
    EXPECT_EQ(e.mode, Mode::Fast);
    // A fraction is refused rather than cut down to 1, and the field keeps its old value, as the
    // check of count shows.
    const Result<Done> err = SetFieldFromJson(e, *t.FindField("count"), 1.5);
    ASSERT_FALSE(err);
    EXPECT_THAT(err.error(), HasSubstr("expected an integer"));
    EXPECT_EQ(e.count, 0);
    EXPECT_FALSE(SetFieldFromJson(e, *t.FindField("mode"), "medium"));
    // Even null is refused for a reference, although a scene file may give null for one.
    EXPECT_FALSE(SetFieldFromJson(e, *t.FindField("other"), nullptr));
}

} // namespace
} // namespace sinkhole::test
