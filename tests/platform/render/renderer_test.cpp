/*
 * Checks which material a mesh renderer draws and when it is visible, by querying renderers in a
 * test world without drawing anything. Slots resolve to materials shared by name; the first colour
 * change or call to materials() gives a renderer its own copies, which are drawn from then on. The
 * scene parser that fills the slots is tested on its own. The last test covers skinned renderers,
 * which govern the mesh renderers below them in the hierarchy.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
MeshRenderer& Mesh(World& w, const std::string& name, std::vector<MaterialSlot> slots,
                   Transform* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent);
    // Inside a construction, the scene loader's way: fields are set before awake.
    w.BeginConstruction();
    auto& r = o.AddComponent<MeshRenderer>();
    r.materialSlots = std::move(slots);
    w.EndConstruction();
    return r;
}
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kWhite{};
} // namespace

TEST(Renderer, ColoursSetThroughOneRendererChangeItsOwnCopiesOnly) {
    test::TestWorld t;
    MeshRenderer& a = Mesh(t.world, "EnemyA", {{"Skin", kRed}, {"Eyes", kWhite}});
    // This slot names Skin without a colour, so it shows the red that EnemyA's slot gave the
    // shared material.
    MeshRenderer& b = Mesh(t.world, "EnemyB", {{"Skin", std::nullopt}});
    ASSERT_EQ(a.sharedMaterial(), b.sharedMaterial()); // one material shared by name
    EXPECT_EQ(b.GetColor(), kRed);

    // Without an index the call changes slot 0, so the Eyes material in slot 1 stays white below.
    a.SetColor(kBlue);
    EXPECT_EQ(a.GetColor(), kBlue);
    EXPECT_EQ(b.GetColor(), kRed);
    EXPECT_EQ(a.sharedMaterial()->color, kRed);
    EXPECT_EQ(a.GetColor(1), kWhite);

    // Copies taken by game code are the ones drawn; changing them reaches this renderer alone.
    std::vector<MaterialPtr> own = b.materials();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0], b.sharedMaterial());
    // The vector holds pointers to the renderer's own materials, so this write shows in GetColor
    // at once, with no call to hand the material back.
    own[0]->color = kGreen;
    EXPECT_EQ(b.GetColor(), kGreen);
    EXPECT_EQ(b.drawnMaterial(), own[0].get());
    EXPECT_EQ(a.GetColor(), kBlue);
    EXPECT_EQ(Materials(t.world).Find("Skin")->color, kRed);
    EXPECT_EQ(b.materials()[0], own[0]); // taken once, not per call
}

TEST(Renderer, AMaterialIndexOutOfRangeIsLoggedAndHarmless) {
    test::TestWorld t;
    MeshRenderer& r = Mesh(t.world, "Box", {{"Skin", kRed}});
    EXPECT_EQ(r.GetColor(3), kWhite);
    r.SetColor(kBlue, -1);
    EXPECT_EQ(r.GetColor(), kRed);
    // One message comes from reading index 3 and one from writing index -1. The read falls back to
    // white and the write is dropped.
    EXPECT_EQ((*t.log).CountContaining("no material at index"), 2u);
    MeshRenderer& bare = Mesh(t.world, "Bare", {});
    EXPECT_EQ(bare.GetColor(), kWhite);
    EXPECT_TRUE(bare.materials().empty());
}

TEST(Renderer, SceneMaterialsParseNamesInlineColoursAndHexAndRejectTheRest) {
    // The scene field is called materials, while the member it fills is materialSlots.
    const FieldInfo* field = TypeOf<MeshRenderer>().FindField("materials");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->parse);
    std::vector<MaterialSlot> slots;
    auto ok = field->parse(
        &slots,
        nlohmann::json::parse(
            R"(["Body", {"name": "Skin", "color": [1, 0.5, 0]}, {"name": "Glow", "color": "#ff000080"}])"));
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(slots.size(), 3u);
    // A bare string gives only a name, so the colour stays unset.
    EXPECT_FALSE(slots[0].color);
    EXPECT_EQ(*slots[1].color, (Color{1, 0.5f, 0, 1}));
    // The last two of eight hex digits are alpha: 80 is 128, or about 0.502 of 255. The
    // three-number colour above has no alpha and gets 1.
    EXPECT_NEAR(slots[2].color->a, 128 / 255.0f, 1e-6);
    // In order: not an array, an entry that is a number, an empty name, no name, two colour
    // components, five hex digits, letters that are not hex, and 1e39, which is beyond the largest
    // float of about 3.4e38.
    for (const char* bad :
         {R"("Body")", R"([3])", R"([""])", R"([{"color": [1, 1, 1]}])",
          R"([{"name": "A", "color": [1, 1]}])", R"([{"name": "A", "color": "#12345"}])",
          R"([{"name": "A", "color": "#gg0000"}])", R"([{"name": "A", "color": [1, 1, 1e39]}])"}) {
        std::vector<MaterialSlot> out{{"kept", std::nullopt}};
        EXPECT_FALSE(field->parse(&out, nlohmann::json::parse(bad))) << bad;
        EXPECT_EQ(out.size(), 1u) << "a rejected value leaves the field as it was: " << bad;
    }
}

TEST(Renderer, ASkinnedRendererShowsAndHidesAllItsPartsAndColoursThoseWithoutMaterials) {
    test::TestWorld t;
    GameObject& car = t.world.CreateObject("Car");
    t.world.BeginConstruction();
    auto& skin = car.AddComponent<SkinnedMeshRenderer>();
    skin.materialSlots = {{"Paint", kBlue}};
    t.world.EndConstruction();
    MeshRenderer& wheel = Mesh(t.world, "Wheel", {}, &car.transform());
    GameObject& door = t.world.CreateObject("Door", &car.transform());
    // Handle sits two levels below Car, so its skin has to be found past Door, which has no
    // renderer.
    MeshRenderer& handle = Mesh(t.world, "Handle", {{"Chrome", kWhite}}, &door.transform());
    GameObject& other = t.world.CreateObject("Robot");
    MeshRenderer& loose = Mesh(t.world, "Arm", {}, &other.transform());

    EXPECT_EQ(skin.parts().size(), 2u);
    EXPECT_EQ(wheel.skin(), &skin);
    EXPECT_EQ(handle.skin(), &skin);
    EXPECT_EQ(loose.skin(), nullptr);
    // Wheel has no slots and draws the skin's blue Paint; Handle has its own Chrome and keeps it.
    EXPECT_EQ(wheel.drawnMaterial()->color, kBlue);
    EXPECT_EQ(handle.drawnMaterial()->color, kWhite);
    EXPECT_TRUE(wheel.isVisible());

    skin.SetEnabled(false);
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_FALSE(handle.isVisible());
    EXPECT_TRUE(loose.isVisible());
    skin.SetEnabled(true);
    // With the skin enabled again, a part's own place in the hierarchy still counts: Handle is
    // under the inactive Door, Wheel is not.
    door.SetActive(false);
    EXPECT_TRUE(wheel.isVisible());
    EXPECT_FALSE(handle.isVisible());

    // A skin added above parts that awoke without one claims them.
    auto& robot = other.AddComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(loose.skin(), &robot);
    robot.SetEnabled(false);
    EXPECT_FALSE(loose.isVisible());
    // Robot's skin governs only the parts below it, so Car's wheel is unaffected.
    EXPECT_TRUE(wheel.isVisible());
}
