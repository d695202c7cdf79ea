/*
 * Checks canvas layout, pointer hits, button clicks and text state by building small interfaces in
 * a test world. Most tests place rectangles under the fixture's canvas, feed pointer or touch
 * events to the input module, run a frame so that they are processed, and then query the interface
 * module or a click counter. Positions are screen pixels with y growing upwards from the lower
 * left corner. The fixture's 1080 x 1920 screen makes one canvas unit one pixel, so expected
 * numbers can be read straight from the anchors and sizes. Several tables apply their changes
 * cumulatively, so their rows depend on the order they stand in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

// The fixture carries the module's name (the suite is `Ui`), so the module is spelled `sinkhole::Ui`.
namespace {
using namespace sinkhole; // NOLINT: a test file

// Target of the button bindings. It lives on an object of its own, outside the canvas, so it takes
// no part in layout or hits.
struct ClickCounter : Component {
    int clicks = 0;
    // Copy of `clicks` taken in `Update`. If it already equals `clicks` after the frame of a
    // release, the click was delivered before the updates ran.
    int clicksSeenInUpdate = 0;
    void Clicked() { ++clicks; }
    void Update() override { clicksSeenInUpdate = clicks; }
    static void Reflect(TypeBuilder<ClickCounter>& t) {
        t.Name("ClickCounter").Method("Clicked", &ClickCounter::Clicked);
    }
};

// Members are initialised in the order they are declared: the world, the modules installed in it,
// then the canvas. The canvas is therefore enabled before those a test adds, which the sort order
// test relies on.
struct Ui : ::testing::Test {
    test::TestWorld tw;
    World& world = tw.world;
    Input& in = InstallInput(world);
    sinkhole::Ui& ui = InstallUi(world);
    GameObject& canvasObject = world.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();

    // At this size the canvas scale is sqrt(1 * 1) = 1.
    Ui() { in.SetScreenSize(1080, 1920); }

    /// A rectangle under `parent` (the canvas by default), in canvas units.
    GameObject& Rect(const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size,
                     GameObject* parent = nullptr) {
        // A null `parent` means the canvas object. The anchors are fractions of the parent's
        // rectangle, so the choice of parent decides where the same numbers land.
        GameObject& o = world.CreateObject(name, &(parent ? *parent : canvasObject).transform());
        UIRect& r = o.AddComponent<UIRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = pos;
        // Added to the span between the anchors. With equal anchors it is the whole size; with
        // anchors 0 to 1 across a parent 200 wide, -20 gives a width of 180.
        r.sizeDelta = size;
        return o;
    }
    /// A 200 x 100 button centred on the canvas, with an image, calling `counter.Clicked`.
    Button& CenterButton(ClickCounter& counter, GameObject* parent = nullptr) {
        // On the fixture's screen this covers x 440 to 640 and y 910 to 1010, the bounds that the
        // probe points in the tests are chosen against.
        GameObject& o = Rect("Play", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 100), parent);
        o.AddComponent<Image>();
        Button& b = o.AddComponent<Button>();
        Binding call;
        call.component = Ref<Component>(counter);
        call.method = "Clicked";
        b.onClick.push_back(call);
        return b;
    }
    ClickCounter& Counter() { return world.CreateObject("Counter").AddComponent<ClickCounter>(); }
    void Frame() { tw.Frames(1); }
    // Puts the pointer down and runs one frame, since the press reaches the interface only when a
    // frame processes it. A click needs a `Release` as well, in a frame of its own.
    void Press(Vec2 p) {
        in.PointerDown(p);
        Frame();
    }
    void Release(Vec2 p) {
        in.PointerUp(p, 0);
        Frame();
    }
};

TEST_F(Ui, AnchoredRectsLayOutAgainstTheScreen) {
    // Top right corner, 20 and 30 units in; a child stretched over its lower half, 10 units in at
    // each side; the canvas scales by sqrt((w / 1080) * (h / 1920)).
    GameObject& corner = Rect("Corner", Vec2(1), Vec2(1), Vec2(1), Vec2(-20, -30), Vec2(200, 100));
    GameObject& half = Rect("Half", Vec2(0), Vec2(1, 0.5f), Vec2(0.5f), Vec2(0), Vec2(-20, 0), &corner);
    struct Row {
        int w, h;
        ScreenRect corner, half;
    };
    // Row one: the right edge is 1080 - 20 = 1060 and the top 1920 - 30 = 1890. Row two scales
    // every offset and size by sqrt(1080 / 1920) = 0.75: the right edge is 1080 - 15 = 1065, the
    // left 1065 - 150 = 915 and the top 1080 - 22.5 = 1057.5.
    const Row rows[] = {
        {1080, 1920, {{860, 1790}, {1060, 1890}}, {{870, 1790}, {1050, 1840}}},
        // 0.75 pixels per unit: the canvas is 1440 x 1440 units.
        {1080, 1080, {{915, 982.5f}, {1065, 1057.5f}}, {{922.5f, 982.5f}, {1057.5f, 1020}}},
    };
    for (const Row& r : rows) {
        // Packs both sizes into one number for the failure message: 1080 x 1920 reads 10801920.
        SCOPED_TRACE(r.w * 10000 + r.h);
        in.SetScreenSize(r.w, r.h);
        // No frame runs between the resize and these queries, so they must answer for the new size
        // by themselves.
        const auto c = ui.ScreenRectOf(corner), h = ui.ScreenRectOf(half);
        ASSERT_TRUE(c && h);
        for (auto [got, want] : {std::pair{*c, r.corner}, std::pair{*h, r.half}}) {
            EXPECT_NEAR(got.min.x, want.min.x, 1e-3);
            EXPECT_NEAR(got.min.y, want.min.y, 1e-3);
            EXPECT_NEAR(got.max.x, want.max.x, 1e-3);
            EXPECT_NEAR(got.max.y, want.max.y, 1e-3);
        }
    }
    // Holds for the last row, whose screen size is still set.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.75f);
}

TEST_F(Ui, TransformScaleShrinksARectAndItsChildrenAboutThePivot) {
    GameObject& panel = Rect("Panel", Vec2(0.5f), Vec2(0.5f), Vec2(0, 0), Vec2(0), Vec2(400, 200));
    GameObject& child = Rect("Child", Vec2(1), Vec2(1), Vec2(1), Vec2(0), Vec2(100, 100), &panel);
    // At half scale the panel is 200 x 100 pixels, from (540, 960) to (740, 1060). The child keeps
    // its place in the panel's top right corner and shrinks to 50 x 50, so it starts at (690,
    // 1010).
    panel.transform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
    // The pivot (the panel's lower left corner) stays at the screen centre (540, 960).
    const auto p = ui.ScreenRectOf(panel), c = ui.ScreenRectOf(child);
    ASSERT_TRUE(p && c);
    EXPECT_EQ(p->min, Vec2(540, 960));
    EXPECT_EQ(p->max, Vec2(740, 1060));
    EXPECT_EQ(c->min, Vec2(690, 1010));
    EXPECT_EQ(c->max, Vec2(740, 1060));
    panel.transform().SetLocalScale(Vec3(0, 0, 1)); // popped to nothing: hit by no pointer
    in.PointerMove({540, 960});
    Frame();
    EXPECT_FALSE(ui.IsPointerOverGameObject());
}

TEST_F(Ui, PointerOverAControlOnlyWhereAnActiveTargetIs) {
    ClickCounter& counter = Counter();
    Button& button = CenterButton(counter);
    Image& image = *button.gameObject().GetComponent<Image>();
    GameObject& label = Rect("Label", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0, 500), Vec2(300, 80));
    Text& text = label.AddComponent<Text>();

    struct Row {
        const char* why;
        Vec2 at;
        std::function<void()> change;
        bool over;
    };
    // Changes stay in force for the rows below, so a row cannot be moved or removed on its own.
    // The edge row probes the button's exact top right corner: edges count as inside.
    const Row rows[] = {
        {"on the button", {540, 960}, [] {}, true},
        {"on its edge", {640, 1010}, [] {}, true},
        {"beside it", {645, 960}, [] {}, false},
        {"on a text label", {540, 1460}, [] {}, true},
        {"label without raycastTarget", {540, 1460}, [&] { text.raycastTarget = false; }, false},
        {"image without raycastTarget, button still a target",
         {540, 960},
         [&] { image.raycastTarget = false; },
         true},
        {"neither takes the pointer", {540, 960}, [&] { button.raycastTarget = false; }, false},
        {"restored", {540, 960}, [&] { image.raycastTarget = button.raycastTarget = true; }, true},
        {"button object inactive", {540, 960}, [&] { button.gameObject().SetActive(false); }, false},
        {"active again, canvas disabled",
         {540, 960},
         [&] {
             // Undoes the previous row's change first, so that the disabled canvas is the only
             // reason for the miss.
             button.gameObject().SetActive(true);
             canvas.SetEnabled(false);
         },
         false},
        {"canvas enabled, canvas object inactive",
         {540, 960},
         [&] {
             canvas.SetEnabled(true);
             canvasObject.SetActive(false);
         },
         false},
        {"all active", {540, 960}, [&] { canvasObject.SetActive(true); }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        r.change();
        in.PointerMove(r.at);
        Frame();
        EXPECT_EQ(ui.IsPointerOverGameObject(), r.over);
    }
}

TEST_F(Ui, PointerOverByFingerId) {
    ClickCounter& counter = Counter();
    CenterButton(counter);
    // Finger 1 lands far from the button and finger 2 on its centre, so the answers have to differ
    // by id within the same frame.
    in.TouchBegan(1, {10, 10});
    in.TouchBegan(2, {540, 960});
    Frame();
    EXPECT_FALSE(ui.IsPointerOverGameObject(1));
    EXPECT_TRUE(ui.IsPointerOverGameObject(2));
    EXPECT_FALSE(ui.IsPointerOverGameObject(9)); // no such finger
    EXPECT_FALSE(ui.IsPointerOverGameObject());  // the mouse follows finger 1
}

TEST_F(Ui, ButtonFiresOnReleaseOverTheButtonItPressed) {
    ClickCounter& counter = Counter();
    Button& button = CenterButton(counter);
    // A child text of the button passes its press up to the button.
    GameObject& caption =
        Rect("Caption", Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0), &button.gameObject());
    // The caption is stretched over the whole button and takes pointers itself, so each press
    // below meets the text before the button.
    caption.AddComponent<Text>().text = "Play";

    Press({540, 960});
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(counter.clicks, 0);
    // A little away from the press but still on the button: a click needs the same button, not the
    // same point.
    Release({545, 965});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.clicksSeenInUpdate, 1); // fired in the input phase, before the frame's updates
    EXPECT_FALSE(button.pressed());

    Press({540, 960}); // dragged off before the release: no click, the pressed look goes
    in.PointerMove({900, 300});
    Frame();
    EXPECT_FALSE(button.pressed());
    Release({900, 300});
    EXPECT_EQ(counter.clicks, 1);

    Press({900, 300}); // pressed elsewhere, released on the button: no click either
    Release({540, 960});
    EXPECT_EQ(counter.clicks, 1);

    // Switches off clicks only. The button goes on covering what is behind it, as the last check
    // shows.
    button.interactable = false;
    Press({540, 960});
    Release({540, 960});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_TRUE(ui.IsPointerOverGameObject()); // still an on-screen control
}

TEST_F(Ui, PressGoesToTheTopmostTarget) {
    ClickCounter& counter = Counter();
    CenterButton(counter);
    GameObject& overlayObject = world.CreateObject("Overlay");
    Canvas& overlay = overlayObject.AddComponent<Canvas>();
    overlay.sortOrder = 1;
    GameObject& cover = Rect("Cover", Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0), &overlayObject);
    // An image without a button, over the whole screen. It must swallow the press rather than let
    // it through to the button below.
    cover.AddComponent<Image>();

    Press({540, 960});
    Release({540, 960});
    EXPECT_EQ(counter.clicks, 0);

    // The order is changed while the canvas is live, and the next press must already follow it.
    overlay.sortOrder = -1; // now below the button's canvas
    Press({540, 960});
    Release({540, 960});
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(Ui, CanvasesLayOutInSortOrderThenInTheOrderTheyWereEnabled) {
    // The fixture's canvas (order 0) is enabled first.
    std::vector<const Canvas*> want(5);
    // Canvas i gets `orders[i]` and is expected at `places[i]`. The -1 comes first, then the
    // fixture's 0 at place 1, then the new 0 at place 2, then the two canvases of order 2 at
    // places 3 and 4 in the order they were created.
    const int orders[] = {2, 0, -1, 2};
    const size_t places[] = {3, 2, 0, 4};
    want[1] = &canvas;
    for (size_t i = 0; i < 4; ++i) {
        Canvas& c = world.CreateObject("Canvas").AddComponent<Canvas>();
        c.sortOrder = orders[i];
        want[places[i]] = &c;
    }
    ui.Layout();
    std::vector<const Canvas*> got;
    // Nothing stands under these canvases, so there is one element for each and the list shows the
    // canvas order directly.
    for (const UiElement& e : ui.elements())
        got.push_back(e.canvas);
    EXPECT_EQ(got, want);
}

TEST_F(Ui, ClickPointOfActiveElementsOnly) {
    ClickCounter& counter = Counter();
    Button& button = CenterButton(counter);
    // The panel spans (100, 200) to (400, 500), so the child at its centre has its click point at
    // (250, 350). The child is hidden through its parent, not by its own state.
    GameObject& panel = Rect("Panel", Vec2(0), Vec2(0), Vec2(0), Vec2(100, 200), Vec2(300, 300));
    Rect("Next", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(50, 50), &panel);
    panel.SetActive(false);

    EXPECT_EQ(ui.ClickPoint("Play"), std::optional<Vec2>(Vec2(540, 960)));
    EXPECT_EQ(ui.ClickPoint("Next"), std::nullopt);
    EXPECT_EQ(ui.ClickPoint("Nothing"), std::nullopt);
    panel.SetActive(true);
    EXPECT_EQ(ui.ClickPoint("Next"), std::optional<Vec2>(Vec2(250, 350)));
    button.gameObject().SetActive(false);
    EXPECT_EQ(ui.ClickPoint("Play"), std::nullopt);
}

TEST_F(Ui, LayoutFollowsComponentsAndObjectsChangedBetweenLayouts) {
    // Layouts remember each object's interface components; every change to an object's components,
    // or to which object stands at a place of the layout, must show in the next layout.
    GameObject& a = Rect("A", Vec2(0), Vec2(0), Vec2(0), Vec2(0), Vec2(100, 100));
    // B hangs from its parent's top right corner and is as large as C, so once moved under C it
    // covers C exactly and the probe at (50, 1870) tests both.
    GameObject& b = Rect("B", Vec2(1), Vec2(1), Vec2(1), Vec2(0), Vec2(100, 100));
    GameObject& c = Rect("C", Vec2(0, 1), Vec2(0, 1), Vec2(0, 1), Vec2(0), Vec2(100, 100));
    GameObject& d = Rect("D", Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(0), Vec2(100, 100));
    d.AddComponent<Image>();
    // Set by the row that creates the new object and used by the row after it, so those two must
    // keep their order.
    GameObject* fresh = nullptr;
    struct Row {
        const char* why;
        std::function<void()> change;
        Vec2 probe;
        bool over;
    };
    const Row rows[] = {
        {"plain rects", [] {}, {50, 50}, false},
        {"an image added", [&] { a.AddComponent<Image>(); }, {50, 50}, true},
        {"the image destroyed", [&] { world.Destroy(*a.GetComponent<Image>()); }, {50, 50}, false},
        // As many components as while it had the image, in the same order of kinds.
        {"a text in its place", [&] { a.AddComponent<Text>(); }, {50, 50}, true},
        {"a world-space text", [&] { a.GetComponent<Text>()->worldSpace = true; }, {50, 50}, false},
        {"the last object destroyed", [&] { world.Destroy(d); }, {1030, 50}, false},
        // Last in the layout too, where the destroyed object stood.
        {"a new object in its place",
         [&] { fresh = &Rect("Fresh", Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(0), Vec2(100, 100)); },
         {1030, 50},
         false},
        {"a button on it", [&] { fresh->AddComponent<Button>(); }, {1030, 50}, true},
        {"b moved under c", [&] { b.transform().SetParent(&c.transform(), false); }, {50, 1870}, false},
        {"b gets an image", [&] { b.AddComponent<Image>(); }, {50, 1870}, true},
        {"c inactive", [&] { c.SetActive(false); }, {50, 1870}, false},
        {"c active again", [&] { c.SetActive(true); }, {50, 1870}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        r.change();
        in.PointerMove(r.probe);
        Frame();
        EXPECT_EQ(ui.IsPointerOverGameObject(), r.over);
        // The pointer probe sees one spot only. This compares the components remembered for every
        // element with a fresh lookup, so a stale pointer shows up anywhere in the layout.
        for (const UiElement& e : ui.elements()) {
            SCOPED_TRACE(e.object->name());
            const Text* text = e.object->GetComponent<Text>();
            EXPECT_EQ(e.image, e.object->GetComponent<Image>());
            // World-space texts are not part of the canvas layout, so their element must carry no
            // text.
            EXPECT_EQ(e.text, text && !text->worldSpace ? text : nullptr);
            EXPECT_EQ(e.button, e.object->GetComponent<Button>());
            // The canvas object has an element of its own, but no rectangle component.
            EXPECT_EQ(e.layout, e.object == &canvasObject ? nullptr : e.object->GetComponent<UIRect>());
        }
    }
}

TEST_F(Ui, InstallFindsCanvasesAlreadyEnabledAndSceneTypesRegister) {
    test::TestWorld own; // a world of its own, where the interface is installed after its objects
    GameObject& c = own.world.CreateObject("Canvas");
    c.AddComponent<Canvas>();
    own.world.CreateObject("Button", &c.transform()).AddComponent<Image>();
    own.world.CreateObject("Label").AddComponent<Text>().worldSpace = true;
    sinkhole::Ui& late = InstallUi(own.world);
    // The test installs no input itself; it must be there once the interface is installed.
    ASSERT_NE(own.world.Find<Input>(), nullptr);
    // The scale here is sqrt(0.5 * 0.5) = 0.5, so the centre at (540, 960) in canvas units becomes
    // (270, 480) in pixels.
    EXPECT_EQ(late.ClickPoint("Button"), std::optional<Vec2>(Vec2(270, 480))); // fills the 540 x 960 screen
    EXPECT_EQ(late.texts().size(), 1u);

    TypeRegistry registry;
    RegisterUiTypes(registry);
    for (const char* name : {"Canvas", "UIRect", "Image", "Text", "Button"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
    const FieldInfo* align = registry.Find("Text")->FindField("alignment");
    ASSERT_NE(align, nullptr);
    // Starts at a value other than the one parsed below, so that the check proves a write.
    TextAlignment a = TextAlignment::Center;
    EXPECT_TRUE(align->parse(&a, nlohmann::json("TopRight")));
    EXPECT_EQ(a, TextAlignment::TopRight);
    EXPECT_FALSE(align->parse(&a, nlohmann::json("Middle")));
}

TEST_F(Ui, SetTextChangesTheRevisionOnlyOnChange) {
    Text& t = world.CreateObject("Score").AddComponent<Text>();
    t.SetText("12");
    // Kept to compare with later: setting an equal text must leave the revision alone, while a new
    // text must raise it, by whatever step.
    const uint64_t r = t.revision();
    t.SetText("12");
    EXPECT_EQ(t.revision(), r);
    t.SetText("13");
    EXPECT_EQ(t.text, "13");
    EXPECT_GT(t.revision(), r);
}

} // namespace
