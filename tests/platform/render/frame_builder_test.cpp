/*
 * Builds small scenes in a test world, runs the frame builder over them and checks the lists it
 * leaves in a FrameDraw: batches, instances, views, holes, shadow blobs, particle sprites and
 * interface vertices. Each test starts from a Fixture, whose camera looks straight down, adds its
 * own objects, calls Build and reads the frame. Many then change the scene and build into the same
 * frame again, so a build has to replace what the previous one left there. The two interface tests
 * need a font and skip themselves when none was loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/render/frame.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/mesh_library.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {

// The builder is given the mesh library and a raw pointer to the atlas, so both are declared
// before it: members are destroyed in reverse order, and the builder goes first.
struct Fixture {
    test::TestWorld t;
    MeshLibrary meshes;
    std::unique_ptr<GlyphAtlas> atlas;
    std::unique_ptr<FrameBuilder> builder;
    FrameDraw frame;
    Fixture() {
        // The same 540 by 960 that Build passes, so that rectangles asked from Ui and vertices
        // read from the frame can be compared directly.
        InstallInput(t.world).SetScreenSize(540, 960);
        InstallUi(t.world);
        // If no font is found or it fails to load, atlas stays null and the builder is made with a
        // null pointer. Tests that expect text must check f.atlas before they go on.
        if (auto font = FindFont({}))
            if (auto loaded = GlyphAtlas::Load(*font)) atlas = std::move(loaded).value();
        builder = std::make_unique<FrameBuilder>(meshes, atlas.get());
        // High above the items' grid, looking straight down on all of it.
        GameObject& cam = t.world.CreateObject("Camera");
        // The largest grid of items, 2000 in rows of 40, spans x 0..39 and z 0..49, so this point
        // is almost over its middle.
        cam.transform().SetLocalPosition({20, 100, 25});
        cam.transform().SetLocalEulerAngles({90, 0, 0});
        camera = &cam.AddComponent<Camera>();
    }
    // This initialiser runs before the constructor's body, although it stands below it, so the
    // pointer assigned there is kept.
    Camera* camera = nullptr;
    // Creates an object with one mesh renderer and one material slot of its own. The position is
    // local, so with a parent it counts from that parent. The renderer comes back by reference so
    // that a test can still change its tag, scale or enabled state before building.
    MeshRenderer& Mesh(const std::string& name, const std::string& mesh, Color color, Vec3 at = Vec3(0),
                       Transform* parent = nullptr) {
        GameObject& o = t.world.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        t.world.BeginConstruction();
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.materialSlots = {{name + "Material", color}};
        t.world.EndConstruction();
        return r;
    }
    void Build() { builder->Build(t.world, 540, 960, frame); }
    // Adds up instances, not batches, so a pass split over several meshes is counted whole: a
    // crate and a wheel in Opaque are two batches but give 2. It runs over the batches of all
    // views, so with two cameras an item seen by both would count twice.
    int InstancesIn(Pass pass) const {
        int n = 0;
        for (const Batch& b : frame.batches)
            n += b.pass == pass ? static_cast<int>(b.count) : 0;
        return n;
    }
};

} // namespace

// Even items are boxes and odd ones spheres, so 300 items must give two batches of 150 and 2000
// items two of 1000. Two batches also means that the spheres share one level of detail here; a mix
// of the full and the coarse mesh would add a third.
TEST(FrameBuilder, BatchesFollowMeshKindsNotTheNumberOfItems) {
    for (int items : {300, 2000}) {
        Fixture f;
        // The integer division i / 40 starts a new row after 40 items: item 85 lands at x = 5, z =
        // 2.
        for (int i = 0; i < items; ++i)
            f.Mesh("Item", i % 2 ? "sphere" : "box", {1, 0, 0, 1},
                   Vec3(static_cast<float>(i % 40), 0, static_cast<float>(i / 40)));
        f.Build();
        ASSERT_EQ(f.frame.batches.size(), 2u) << items << " items";
        EXPECT_EQ(f.frame.instances.size(), static_cast<size_t>(items));
        // Each batch's instances are its own mesh's, contiguous.
        for (const Batch& b : f.frame.batches)
            EXPECT_EQ(b.count, static_cast<uint32_t>(items / 2));
    }
}

TEST(FrameBuilder, SortsRenderersIntoGroundOpaqueAndSeeThroughAndLeavesOutHiddenOnes) {
    Fixture f;
    MeshRenderer& ground = f.Mesh("Road", "box", {0.5f, 0.5f, 0.5f, 1});
    ground.gameObject().SetTag("Ground");
    f.Mesh("Slab", "plane", {0.5f, 0.5f, 0.5f, 1}).cutByHoles = true;
    f.Mesh("Glass", "box", {1, 1, 1, 0.4f});
    f.Mesh("Crate", "box", {1, 1, 1, 1});
    f.Mesh("Off", "box", {1, 1, 1, 1}).SetEnabled(false);
    f.Mesh("Gone", "box", {1, 1, 1, 1}).gameObject().SetActive(false);
    GameObject& car = f.t.world.CreateObject("Car");
    f.t.world.BeginConstruction();
    auto& skin = car.AddComponent<SkinnedMeshRenderer>();
    f.t.world.EndConstruction();
    f.Mesh("Wheel", "cylinder", {1, 1, 1, 1}, Vec3(0), &car.transform());
    f.Build();
    // Ground holds the road, through its tag, and the slab, through cutByHoles. Transparent holds
    // the glass, whose alpha is below 1. Opaque holds the crate and the wheel, which still draws
    // while its parent's skin is enabled.
    EXPECT_EQ(f.InstancesIn(Pass::Ground), 2);
    EXPECT_EQ(f.InstancesIn(Pass::Transparent), 1);
    EXPECT_EQ(f.InstancesIn(Pass::Opaque), 2);
    skin.SetEnabled(false);
    // Made only after the first build, so it had no part in the counts above. One opaque instance
    // remains afterwards, the crate.
    f.t.world.Destroy(f.Mesh("Destroyed", "box", {1, 1, 1, 1}).gameObject());
    f.t.Frames(1);
    f.Build();
    EXPECT_EQ(f.InstancesIn(Pass::Opaque), 1) << "the skin hides its wheel; a destroyed object draws no more";
    for (const Batch& b : f.frame.batches)
        EXPECT_LT(static_cast<int>(b.pass), static_cast<int>(Pass::Count));
    ASSERT_GE(f.frame.batches.size(), 2u);
    EXPECT_EQ(f.frame.batches.front().pass, Pass::Ground) << "the ground draws first: the openings cut it";
}

TEST(FrameBuilder, DrawsEachRenderersOwnColourAndUnknownMeshesAsBoxes) {
    Fixture f;
    MeshRenderer& a = f.Mesh("A", "sphere", {0, 1, 0, 1});
    MeshRenderer& b = f.Mesh("B", "sphere", {0, 1, 0, 1});
    b.materialSlots.clear();
    // B now uses the very material A shares. If SetColor wrote into that shared material, both
    // spheres would turn red and the two colours below would be equal, so the sharing has to come
    // before the colour change.
    b.SetSharedMaterials({a.sharedMaterial()});
    a.SetColor({1, 0, 0, 1}); // a death colour: this renderer only
    f.Mesh("Typo", "spehre", {1, 1, 1, 1});
    f.Build();
    // A sphere may be drawn with its full or its coarse mesh, depending on its size on screen, so
    // instances of either are collected.
    std::vector<Color> sphereColours;
    for (const Batch& batch : f.frame.batches)
        if (batch.mesh == f.meshes.Resolve("sphere") ||
            batch.mesh == f.meshes.lowDetail(f.meshes.Resolve("sphere")))
            for (uint32_t i = 0; i < batch.count; ++i)
                sphereColours.push_back(f.frame.instances[batch.first + i].color);
    ASSERT_EQ(sphereColours.size(), 2u);
    EXPECT_NE(sphereColours[0], sphereColours[1]);
    EXPECT_EQ(f.frame.batches.size(), 2u) << "the typo draws in the box batch";
    EXPECT_EQ(f.t.log->lines.size(), 1u) << "one warning for the unknown mesh, not one per frame";
    f.Build();
    EXPECT_EQ(f.t.log->lines.size(), 1u);
}

TEST(FrameBuilder, OpeningsFollowTheHolesPositionAndScale) {
    Fixture f;
    GameObject& hole = f.t.world.CreateObject("Hole");
    hole.transform().SetLocalPosition({2, 0, 5});
    auto& opening = hole.AddComponent<HoleOpening>();
    opening.radius = 1.5f;
    opening.depth = 4;
    f.Build();
    ASSERT_EQ(f.frame.holes.size(), 1u);
    // With w = 1 the matrix's translation applies, so the result is a point in the world. The
    // opening's rim is at x = 2 + 0.5 * (2 * 1.5) = 3.5.
    auto at = [](const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1)); };
    // The unit disc's rim (radius 0.5) and the unit pit's floor rim (radius 1, y = -1).
    EXPECT_NEAR(at(f.frame.holes[0].opening, {0.5f, 0, 0}).x, 3.5f, 1e-5f);
    // The pit's floor lies at y = -1 before scaling; depth 4 under a hole at y = 0 puts it at -4.
    EXPECT_NEAR(at(f.frame.holes[0].pit, {1, -1, 0}).y, -4, 1e-5f);

    hole.transform().SetLocalScale({2, 1, 2}); // a punch widens the opening with the hole
    f.Build();
    // The x scale of 2 doubles the reach from the centre: 2 + 2 * 1.5 = 5.
    EXPECT_NEAR(at(f.frame.holes[0].opening, {0.5f, 0, 0}).x, 5, 1e-5f);
    opening.SetEnabled(false);
    f.Build();
    EXPECT_TRUE(f.frame.holes.empty());
}

TEST(FrameBuilder, ViewsDrawInCameraDepthOrderWithTheirClearModes) {
    Fixture f;
    // Switched off so that only the cameras made below count. The overlay is created before the
    // main camera on purpose: creation order would give the wrong sequence, only sorting by depth
    // puts Main first.
    f.camera->SetEnabled(false);
    GameObject& overlay = f.t.world.CreateObject("Overlay");
    auto& top = overlay.AddComponent<Camera>();
    top.depth = 5;
    top.clearFlags = CameraClear::Depth;
    GameObject& main = f.t.world.CreateObject("Main");
    main.transform().SetLocalPosition({0, 3, -4});
    main.AddComponent<Camera>().backgroundColor = {0, 0, 1, 1};
    GameObject& off = f.t.world.CreateObject("Off");
    off.AddComponent<Camera>().SetEnabled(false);
    f.Build();
    ASSERT_EQ(f.frame.views.size(), 2u);
    EXPECT_EQ(f.frame.views[0].clear, CameraClear::Color);
    EXPECT_EQ(f.frame.views[0].eye, Vec3(0, 3, -4));
    EXPECT_EQ(f.frame.views[1].clear, CameraClear::Depth);
}

TEST(FrameBuilder, EachViewBatchesOnlyWhatItCanSee) {
    Fixture f;
    f.builder->SetCullDistance(150);
    f.Mesh("Seen", "box", {1, 1, 1, 1}, {20, 0, 25});
    f.Mesh("Beside", "box", {1, 1, 1, 1}, {400, 0, 25});
    f.Mesh("Above", "box", {1, 1, 1, 1}, {20, 120, 25}); // behind the camera, which looks down
    MeshRenderer& far = f.Mesh("Far", "sphere", {1, 1, 1, 1}, {20, -200, 25});
    // Its centre is 300 units from the eye, twice the cull distance. With a sphere one unit
    // across, the scale gives a radius of 200, so its top is at y = 0, only 100 away. A test of
    // the centre alone would drop it.
    far.transform().SetLocalScale(Vec3(400)); // huge: its near side reaches into view
    f.Mesh("Deep", "sphere", {1, 1, 1, 1}, {20, -300, 25});
    f.Build();
    ASSERT_EQ(f.frame.views.size(), 1u);
    EXPECT_EQ(f.frame.instances.size(), 2u) << "the box below and the huge sphere";
    // Beside is too far to the side, Above is behind the camera, and Deep is 400 units away with
    // no size to make up for it.
    EXPECT_EQ(f.frame.culled, 3);

    // A second camera looking from the side sees the one beside; each view has its own batches.
    GameObject& side = f.t.world.CreateObject("Side");
    // Without a rotation the camera looks along +z, so the box at z = 25 is 45 units ahead of it.
    side.transform().SetLocalPosition({400, 0, -20});
    side.AddComponent<Camera>().depth = 1;
    far.gameObject().SetActive(false);
    f.Build();
    ASSERT_EQ(f.frame.views.size(), 2u);
    const ViewDraw& second = f.frame.views[1];
    ASSERT_EQ(second.batchCount, 1u);
    EXPECT_EQ(f.frame.batches[second.firstBatch].count, 1u);
    // The views share one batch list, and the second view's range starts right where the first
    // one's ends.
    EXPECT_EQ(f.frame.views[0].firstBatch + f.frame.views[0].batchCount, second.firstBatch);
}

TEST(FrameBuilder, SmallItemsOnScreenDrawTheCoarserMeshInABatchOfTheirOwn) {
    Fixture f;
    f.Mesh("Near", "sphere", {1, 1, 1, 1}, {20, 0, 25}).transform().SetLocalScale(Vec3(30));
    // The pebbles fall on ten places, x = 5 to 32, five on each. Items at the same spot are still
    // separate instances, so their batch holds 50.
    for (int i = 0; i < 50; ++i)
        f.Mesh("Pebble", "sphere", {1, 1, 1, 1}, {static_cast<float>(i % 10) * 3 + 5, 0, 10});
    f.Build();
    const int sphere = f.meshes.Resolve("sphere");
    ASSERT_EQ(f.frame.batches.size(), 2u);
    // The count tells the batches apart: 1 is the big sphere with the full mesh, 50 are the
    // pebbles with the coarse one.
    for (const Batch& b : f.frame.batches)
        EXPECT_EQ(b.mesh, b.count == 1 ? sphere : f.meshes.lowDetail(sphere)) << b.count;
}

TEST(FrameBuilder, ShadowCastersAreTheOpaqueItemsTheViewKeepsInsideTheLightsBoxWithCoarseMeshes) {
    Fixture f;
    // Light straight down; the box is 40 units across, 20 below the eye (which looks down), so it
    // holds x 0..40, z 5..45 from y = 140 down to y = 20.
    f.builder->SetShadows({ShadowKind::Map, {0, -1, 0}, 40});
    f.Mesh("Big", "sphere", {1, 1, 1, 1}, {20, 50, 25}).transform().SetLocalScale(Vec3(8));
    f.Mesh("Crate", "box", {1, 1, 1, 1}, {10, 50, 15});
    f.Mesh("Glass", "sphere", {1, 1, 1, 0.5f}, {20, 50, 30});
    f.Mesh("Road", "box", {1, 1, 1, 1}, {20, 50, 35}).gameObject().SetTag("Ground");
    f.Mesh("Ahead", "box", {1, 1, 1, 1}, {20, 50, 50});   // seen, but beyond the box's edge
    f.Mesh("Below", "box", {1, 1, 1, 1}, {20, 0, 25});    // seen, but under the box's floor
    f.Mesh("Beside", "box", {1, 1, 1, 1}, {400, 50, 25}); // not seen: no shadow either
    f.Build();
    // Gets one entry per instance, not per batch, so a caster too many shows up even if it shares
    // a mesh with another. Both lists are sorted because the order of the mesh numbers does not
    // matter here.
    std::vector<int> casters; // their meshes
    for (const Batch& b : f.frame.batches)
        if (b.pass == Pass::Caster) casters.insert(casters.end(), b.count, b.mesh);
    std::sort(casters.begin(), casters.end());
    std::vector<int> expected{f.meshes.Resolve("box"), f.meshes.lowDetail(f.meshes.Resolve("sphere"))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(casters, expected) << "the crate, and the big sphere with its coarse mesh";
    // Big, Crate, Ahead and Below. Being a caster is an extra instance in its own pass; the item
    // keeps its opaque one, and those outside the light's box lose only their shadow.
    EXPECT_EQ(f.InstancesIn(Pass::Opaque), 4);

    f.builder->SetShadows({});
    f.Build();
    EXPECT_EQ(f.InstancesIn(Pass::Caster), 0) << "no box, no casters";
}

TEST(FrameBuilder, BlobShadowsLieOnTheGroundUnderStandingItemsOnly) {
    Fixture f;
    f.builder->SetShadows({ShadowKind::Blobs, {0, -1, 0}, 500, 0.5f});
    // Scaled to 40 by 40 around (20, 25), the ground covers x 0..40 and z 5..45, so Beyond at x =
    // 60 has nothing under it. Sinking has its underside at y = -0.7, below the ground's top.
    MeshRenderer& ground = f.Mesh("Road", "box", {1, 1, 1, 1}, {20, -0.5f, 25});
    ground.gameObject().SetTag("Ground");
    ground.transform().SetLocalScale({40, 1, 40});           // its top at y = 0
    f.Mesh("Crate", "box", {1, 1, 1, 1}, {10, 0.5f, 15});    // stands on it
    f.Mesh("Kite", "box", {1, 1, 1, 1}, {30, 3.5f, 15});     // up in the air
    f.Mesh("Sinking", "box", {1, 1, 1, 1}, {20, -0.2f, 30}); // into an opening
    f.Mesh("Beyond", "box", {1, 1, 1, 1}, {60, 0.5f, 25});   // off the ground
    f.Mesh("Mat", "box", {1, 1, 1, 1}, {20, 0.05f, 20}).transform().SetLocalScale({2, 0.1f, 2}); // flat
    f.Mesh("Glass", "box", {1, 1, 1, 0.5f}, {25, 0.5f, 15}); // see-through
    f.Build();
    ASSERT_EQ(f.frame.views.size(), 1u);
    ASSERT_EQ(f.frame.blobs.size(), 12u) << "the crate's and the kite's";
    EXPECT_EQ(f.frame.views[0].blobCount, 12u);
    for (const SpriteVertex& v : f.frame.blobs) {
        EXPECT_NEAR(v.position.y, 0.01f, 1e-4f) << "just above the ground's top";
        EXPECT_EQ(v.kind, kBlobSprite);
    }
    // Straight down light: each blob is centred under its item (quads of six vertices), the one in
    // the air fainter.
    std::map<float, float> alphaByX;
    // Corners 0 and 2 of a quad lie opposite each other, so their mean is its centre. Rounding
    // gives exact keys such as 10 and 30, which a float map needs to find them again.
    for (size_t q = 0; q < f.frame.blobs.size(); q += 6)
        alphaByX[std::round((f.frame.blobs[q].position.x + f.frame.blobs[q + 2].position.x) / 2)] =
            f.frame.blobs[q].color.a;
    // Has to come before the lookups: operator[] adds a zero for a missing key, and a missing kite
    // would then pass the check for being below 0.25.
    ASSERT_EQ(alphaByX.size(), 2u);
    EXPECT_NEAR(alphaByX[10], 0.5f, 1e-6f);
    EXPECT_LT(alphaByX[30], 0.25f);
}

// The heights are created as -40, 0, -20. From the eye at y = 100 the distances are 140, 100 and
// 120, so near to far reads 0, -20, -40, while see-through items must keep the order of creation.
TEST(FrameBuilder, TheGroundAndOpaqueItemsDrawNearToFarAndSeeThroughOnesInTheScenesOrder) {
    Fixture f;
    for (float y : {-40.0f, 0.0f, -20.0f}) {
        f.Mesh("Grass", "box", {0, 1, 0, 1}, {20, y, 25}).gameObject().SetTag("Ground");
        f.Mesh("Crate", "box", {1, 1, 1, 1}, {10, y, 25});
        f.Mesh("Glass", "box", {1, 1, 1, 0.5f}, {30, y, 25});
    }
    f.Build();
    ASSERT_EQ(f.frame.batches.size(), 3u);
    for (const Batch& b : f.frame.batches) {
        std::vector<float> heights;
        // Column 3 of the model matrix is its translation, so its y is the item's height and
        // identifies the instance.
        for (uint32_t i = 0; i < b.count; ++i)
            heights.push_back(f.frame.instances[b.first + i].model[3].y);
        const std::vector<float> expected =
            b.pass == Pass::Transparent ? std::vector<float>{-40, 0, -20} : std::vector<float>{0, -20, -40};
        EXPECT_EQ(heights, expected) << static_cast<int>(b.pass);
    }
}

TEST(FrameBuilder, ParticlesBecomeOneCameraFacingQuadEach) {
    Fixture f;
    GameObject& o = f.t.world.CreateObject("Sparks");
    auto& fx = o.AddComponent<ParticleEffect>();
    // One burst of seven and no steady rate, so the number of particles is known exactly.
    fx.bursts = {{0, 7}};
    fx.rateOverTime = 0;
    f.t.Frames(2);
    ASSERT_EQ(fx.particleCount(), 7);
    f.Build();
    ASSERT_EQ(f.frame.worldSprites.size(), 7u * 6);
    const SpriteVertex& v = f.frame.worldSprites[0];
    EXPECT_EQ(v.kind, 1.0f);
    EXPECT_EQ(v.position, fx.WorldPosition(fx.particles()[0]))
        << "corners spread along the view, not in the world";
    // A corner stands half the particle's size from the centre: a size of 0.2 gives an offset of
    // 0.1 to either side.
    EXPECT_NEAR(std::abs(v.offset.x), fx.particles()[0].size / 2, 1e-6f);
}

TEST(FrameBuilder, TheInterfaceDrawsFillBarsPressedButtonsAndLabelsInTheirRectangles) {
    Fixture f;
    if (!f.atlas) GTEST_SKIP() << "no system font (fonts-dejavu-core)";
    World& w = f.t.world;
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& bar = w.CreateObject("Bar", &canvas.transform());
    auto& barRect = bar.AddComponent<UIRect>();
    barRect.sizeDelta = {400, 40};
    auto& image = bar.AddComponent<Image>();
    image.fillAmount = 0.25f;
    image.raycastTarget = false;
    GameObject& button = w.CreateObject("Button", &canvas.transform());
    auto& buttonRect = button.AddComponent<UIRect>();
    buttonRect.anchorMin = buttonRect.anchorMax = {0.5f, 0.2f};
    buttonRect.sizeDelta = {300, 120};
    button.AddComponent<Image>().color = {0, 0.5f, 1, 1};
    button.AddComponent<Button>();
    GameObject& label = w.CreateObject("Label", &canvas.transform());
    auto& labelRect = label.AddComponent<UIRect>();
    labelRect.anchorMin = labelRect.anchorMax = {0.5f, 0.9f};
    labelRect.sizeDelta = {600, 120};
    label.AddComponent<Text>().text = "SCORE 12";

    f.Build();
    const Ui& ui = w.Get<Ui>();
    const ScreenRect barOnScreen = *ui.ScreenRectOf(bar);
    // The checks below index by drawing order: vertices 0 to 5 are the bar, 6 to 11 the button and
    // those from 12 on the label's glyphs. Adding or reordering objects under the canvas shifts
    // these numbers.
    ASSERT_GE(f.frame.interface.size(), 12u);
    // The bar's quad: the first six vertices, a quarter of its rectangle from the left.
    EXPECT_NEAR(f.frame.interface[2].position.x - f.frame.interface[0].position.x, barOnScreen.size().x / 4,
                0.01f);
    const ScreenRect labelOnScreen = *ui.ScreenRectOf(label);
    size_t glyphVertices = 0;
    for (size_t i = 12; i < f.frame.interface.size(); ++i) {
        const Vec3 p = f.frame.interface[i].position;
        EXPECT_TRUE(labelOnScreen.Contains(Vec2(p))) << p.x << ", " << p.y;
        ++glyphVertices;
    }
    EXPECT_EQ(glyphVertices, 7u * 6) << "seven letters and digits, the space draws nothing";

    // Copied by value, because the next build overwrites the frame's vertices.
    const Color released = f.frame.interface[6].color;
    Input& input = w.Get<Input>();
    // The pointer is pressed and not released, so the button is still held when the frame is built
    // again.
    input.PointerDown(ui.ScreenRectOf(button)->center());
    f.t.Frames(1);
    ASSERT_TRUE(button.GetComponent<Button>()->pressed());
    f.Build();
    const Color pressed = f.frame.interface[6].color;
    EXPECT_LT(pressed.b, released.b) << "a pressed button looks darker";
    // Vertex 6 is a corner on the button's left edge; when the quad shrinks towards its middle,
    // that corner moves right of the rectangle's own edge.
    EXPECT_GT(f.frame.interface[6].position.x, ui.ScreenRectOf(button)->min.x) << "and a little smaller";
}

TEST(FrameBuilder, TheHouseCardCoversTheScreenUntilClosedAndTheOverlayDrawsOnlyWhenOn) {
    Fixture f;
    if (!f.atlas) GTEST_SKIP() << "no system font (fonts-dejavu-core)";
    Settings settings;
    settings.adverts.houseInterstitial = true;
    settings.adverts.intervalSeconds = 0;
    AdvertisingManager& ads = InstallAdvertising(f.t.world, settings);
    f.Build();
    EXPECT_TRUE(f.frame.interface.empty());

    ads.ShowInterstitial();
    ASSERT_TRUE(ads.showing());
    f.Build();
    ASSERT_GE(f.frame.interface.size(), 6u);
    EXPECT_EQ(Vec2(f.frame.interface[0].position), Vec2(0, 0));
    EXPECT_EQ(Vec2(f.frame.interface[2].position), Vec2(540, 960)) << "the card covers the whole screen";
    // A copy, not a reference: the later build refills the same list, and a reference would
    // compare it with itself.
    const std::vector<SpriteVertex> counting = f.frame.interface;
    // A tenth of a second past the delay, so that the card can be closed whatever rounding the
    // frame steps bring.
    f.t.RunFor(AdvertisingManager::kCloseDelaySeconds + 0.1);
    ASSERT_TRUE(ads.closable());
    f.Build();
    // The last vertex belongs to the last text drawn, so a different line of text ends at a
    // different x.
    EXPECT_NE(f.frame.interface.back().position.x, counting.back().position.x)
        << "the countdown gives way to the closing line";
    ASSERT_TRUE(ads.HandleTap());
    f.Build();
    EXPECT_TRUE(f.frame.interface.empty());

    OverlayText overlay{false, {"60 fps"}};
    // Calls the builder directly because the fixture's Build passes no overlay. The card is closed
    // by now, so anything in the list could only come from the overlay.
    f.builder->Build(f.t.world, 540, 960, f.frame, &overlay);
    EXPECT_TRUE(f.frame.interface.empty()) << "the overlay costs nothing while off";
    overlay.enabled = true;
    f.builder->Build(f.t.world, 540, 960, f.frame, &overlay);
    EXPECT_FALSE(f.frame.interface.empty());
}
