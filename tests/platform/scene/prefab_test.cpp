/*
 * Places prefabs through scene files and through Content::Instantiate and follows the references
 * inside them. The main rule checked is that ids are local to an instance: two copies of one
 * prefab hold the same ids, yet each copy's references lead into itself, while a scene reaches
 * inside with "instance/id". Further tests cover nested prefabs, the order of life cycle calls for
 * copies made at run time, and cycles, which must end as reported problems.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/test_types.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

using ::testing::HasSubstr;

// Fails the running test with the first problem and returns null, so callers stop with ASSERT_TRUE
// before using the content.
std::unique_ptr<Content> Open(const std::filesystem::path& root, const TypeRegistry& types) {
    auto opened = Content::Open(root, types);
    if (!opened) {
        ADD_FAILURE() << opened.error().front().Line();
        return nullptr;
    }
    return std::move(opened).value();
}

// The tree is Item/Body/Hole. Both ids are referred to from inside: the root points at "hole" and
// at itself, and the hole points back at "item". Two copies would get mixed up if these ids were
// looked up across the whole scene.
const std::string kItem = R"({ "name": "Item", "tag": "Collectible", "id": "item",
  "components": { "Everything": { "count": 1, "label": "item", "other": { "ref": "hole" }, "needed": { "ref": "item" } } },
  "children": [ { "name": "Body", "children": [
      { "name": "Hole", "id": "hole", "components": { "Target": {}, "Everything": { "speed": 1, "needed": { "ref": "item" } } } } ] } ] })";

// Instance a overrides nearly everything and instance b nothing, so b shows both the prefab's own
// values and whether a's overrides leaked. In the overrides, "Everything" is a component of the
// prefab's root, while "Body/Hole" is the path to a child object.
TEST(Prefab, InstancesTakeOverridesAndKeepTheirIdsApart) {
    TypeRegistry types = TestTypes();
    TempContent c({{"build.json", R"({"scenes": ["scenes/s.json"]})"},
                   {"prefabs/item.json", kItem},
                   {"scenes/s.json", R"({"objects": [
        { "prefab": "prefabs/item.json", "id": "a", "name": "A", "position": [1, 0, 0], "tag": "Player",
          "overrides": { "Everything": { "count": 9, "other": { "ref": "b" } },
                         "Body/Hole": { "name": "Mouth", "active": false, "scale": 3,
                                        "components": { "Everything": { "speed": 4 } } } } },
        { "prefab": "prefabs/item.json", "id": "b" },
        { "name": "Watcher", "components": { "Everything": {
            "other": { "ref": "a/hole" }, "target": { "ref": "b/hole" }, "needed": { "ref": "a/item" } } } } ]})"}});
    auto content = Open(c.root, types);
    ASSERT_TRUE(content);
    TestWorld tw;
    tw.world.SetSceneSource(&content->source());
    ASSERT_TRUE(tw.world.LoadNow(0)) << *tw.world.loadError();
    World& w = tw.world;

    GameObject* a = At(w, "A");
    // Instance b has no name of its own in the scene, so it keeps the prefab's name; "b" is only
    // its id.
    GameObject* b = At(w, "Item");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(b->tag(), "Collectible");
    EXPECT_EQ(a->transform().position(), Vec3(1, 0, 0));
    auto* ae = a->GetComponent<Everything>();
    EXPECT_EQ(ae->count, 9);
    EXPECT_EQ(ae->label, "item");   // fields not overridden keep the prefab's values
    EXPECT_EQ(ae->other.get(), b);  // an override's reference resolves in the placing scene
    EXPECT_EQ(ae->needed.get(), a); // the prefab's own reference points into its own instance

    // The override finds the child by its prefab path Body/Hole and renames it; afterwards the
    // object is reached by its new name.
    GameObject* mouth = At(w, "A/Body/Mouth");
    ASSERT_TRUE(mouth);
    EXPECT_FALSE(mouth->activeSelf());
    EXPECT_EQ(mouth->transform().localScale(), Vec3(3));
    EXPECT_FLOAT_EQ(mouth->GetComponent<Everything>()->speed, 4.0f);
    GameObject* bHole = At(w, "Item/Body/Hole");
    ASSERT_TRUE(bHole);
    EXPECT_FLOAT_EQ(bHole->GetComponent<Everything>()->speed, 1.0f); // the other instance is untouched
    // Only a's reference was redirected. In b the prefab's "hole" still means b's own child.
    EXPECT_EQ(b->GetComponent<Everything>()->other.get(), bHole);

    auto* watcher = At(w, "Watcher")->GetComponent<Everything>();
    // "a/hole" uses the id, not the name, so renaming the child to Mouth does not break it.
    EXPECT_EQ(watcher->other.get(), mouth);
    // The reference names just the object; the Target component on it is picked to suit the field.
    EXPECT_EQ(watcher->target.get(), bHole->GetComponent<Target>());
    EXPECT_EQ(watcher->needed.get(), a);
}

TEST(Prefab, NestedPrefabsExpandInPlaceWithTheirOverrides) {
    TypeRegistry types = TestTypes();
    auto content = Open(Fixture("good"), types);
    ASSERT_TRUE(content);
    TestWorld tw;
    // The null parent makes the crate a root, placed at the given position.
    GameObject* crate =
        content->Instantiate(tw.world, "prefabs/crate.json", nullptr, {0, 0, 50}, QuatFromEuler({0, 90, 0}));
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_EQ(crate->transform().position(), Vec3(0, 0, 50));
    Transform* inner = crate->transform().Find("Inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(inner->gameObject().GetComponent<Everything>()->count, 5);
    Transform* hole = inner->Find("Body")->Find("Hole");
    ASSERT_TRUE(hole);
    EXPECT_FLOAT_EQ(hole->gameObject().GetComponent<Everything>()->speed, 4.0f);
    // Two levels down, the item's "hole" reference still has to land inside this item.
    EXPECT_EQ(inner->gameObject().GetComponent<Everything>()->other.get(), &hole->gameObject());

    // Each runtime copy is its own: the second one's references point into the second copy.
    GameObject* second = content->Instantiate(tw.world, "prefabs/crate.json", &crate->transform(), {0, 0, 0},
                                              Quat(1, 0, 0, 0));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->transform().parent(), &crate->transform());
    Transform* secondInner = second->transform().Find("Inner");
    // Both crates are alive in one world with equal ids, so a lookup by id alone could return the
    // first crate's item.
    EXPECT_EQ(secondInner->gameObject().GetComponent<Everything>()->needed.get(), &secondInner->gameObject());
}

TEST(Prefab, RuntimeCopiesWakeAtOnceAndStartNextFrame) {
    TypeRegistry types = TestTypes();
    // The prefab stands in as the only entry because an empty build list is a problem; it is not
    // loaded as a scene here.
    TempContent c({{"build.json", R"({"scenes": ["prefabs/p.json"]})"},
                   {"prefabs/p.json", R"({"name": "P", "components": {"LifeRecorder": {}}})"}});
    auto content = Open(c.root, types);
    ASSERT_TRUE(content);
    TestWorld tw;
    std::vector<std::string> journal;
    LifeRecorder::journal = &journal;
    ASSERT_TRUE(content->Instantiate(tw.world, "prefabs/p.json", nullptr, {}, Quat(1, 0, 0, 0)));
    // Checked before any frame has run, so both calls happen inside Instantiate; Start waits for
    // the frame below.
    EXPECT_EQ(journal, (std::vector<std::string>{"P.Awake", "P.OnEnable"}));
    tw.Frames(1);
    EXPECT_EQ(journal.back(), "P.Start");
    // The pointer is shared by all recorders and refers to a local vector, so it has to be cleared
    // before the test returns.
    LifeRecorder::journal = nullptr;

    // A failed copy is null and logged, never a crash.
    EXPECT_EQ(content->Instantiate(tw.world, "prefabs/missing.json", nullptr, {}, Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(content->Instantiate(tw.world, "../outside.json", nullptr, {}, Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(LogHas(*tw.log, "prefabs/missing.json"));
    EXPECT_TRUE(LogHas(*tw.log, "not a path relative to the content root"));
}

// Two shapes of cycle: a and b placing each other, and a prefab placing itself. No scene uses
// self.json, so the checker has to look at prefabs on their own as well.
TEST(Prefab, CyclesAreProblemsNotCrashes) {
    TypeRegistry types = TestTypes();
    TempContent c({{"build.json", R"({"scenes": ["scenes/s.json"]})"},
                   {"scenes/s.json", R"({"objects": [{"prefab": "prefabs/a.json"}]})"},
                   {"prefabs/a.json", R"({"name": "A", "children": [{"prefab": "prefabs/b.json"}]})"},
                   {"prefabs/b.json", R"({"name": "B", "children": [{"prefab": "prefabs/a.json"}]})"},
                   {"prefabs/self.json", R"({"name": "S", "children": [{"prefab": "prefabs/self.json"}]})"}});
    auto problems = CheckContent(c.root, types);
    std::vector<std::string> lines;
    for (auto& p : problems)
        lines.push_back(p.Line());
    // The problem sits at the link that closes the loop, b's child, and the message lists the
    // chain from a back to a.
    EXPECT_THAT(lines, ::testing::Contains("prefabs/b.json:root(B).children[0].prefab: prefab cycle: "
                                           "prefabs/a.json -> prefabs/b.json -> prefabs/a.json"));
    EXPECT_THAT(lines, ::testing::Contains("prefabs/self.json:root(S).children[0].prefab: prefab cycle: "
                                           "prefabs/self.json -> prefabs/self.json"));

    auto content = Open(c.root, types);
    ASSERT_TRUE(content);
    TestWorld tw;
    tw.world.SetSceneSource(&content->source());
    // Opening went through because the build list is valid; expanding the prefabs during the load
    // is what meets the cycle.
    EXPECT_FALSE(tw.world.LoadNow(0));
    EXPECT_THAT(*tw.world.loadError(), HasSubstr("prefab cycle"));
}

} // namespace
} // namespace sinkhole::test
