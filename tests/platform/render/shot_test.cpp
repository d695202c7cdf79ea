// The test scene drawn for real (under xvfb-run): checks of the picture's structure, not its pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/run/runner.h"
#include "app/tools/shot_command.h"
#include "app/window/window_play.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {

constexpr int kW = 540, kH = 960;

// Empties the directory left by an earlier run, so an old output file cannot satisfy a check on
// new output. Each name must belong to one test: a second call with the same name deletes what the
// first caller wrote.
std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::path(SINKHOLE_TEST_BINARY_DIR) / "render_gl" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Building the options already clears and recreates the data directory through TempDir, so call
// this once per test and before writing anything there.
app::RunOptions FixtureOptions(const std::string& name) {
    app::RunOptions o;
    o.dataDir = TempDir(name);
    o.contentRoot = SINKHOLE_RENDER_FIXTURE;
    o.width = kW;
    o.height = kH;
    o.seconds = 0.5;
    return o;
}

// Channels are ints so that failure messages print numbers rather than characters. The luma
// weights add up to 1, which keeps the result on the same 0 to 255 scale: pure red (255, 0, 0)
// gives about 76.
struct Rgb {
    int r, g, b;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// The test scene after half a second, drawn offscreen; the picture's rows start at the top.
class ShotFixture : public ::testing::Test {
protected:
    // The order matters: the simulation is run to its end, then a GL context is opened, and only
    // then are the renderer and target created, since both need that context. A failed ASSERT or a
    // skip here keeps the test body from running on null members.
    void SetUp() override {
        if (!SINKHOLE_HAVE_XVFB) GTEST_SKIP() << "xvfb-run is missing";
        std::ostringstream err;
        // The test's own name becomes its directory name, which keeps the tests of this fixture
        // apart.
        auto started = app::Run::Start(
            FixtureOptions(::testing::UnitTest::GetInstance()->current_test_info()->name()), err);
        ASSERT_TRUE(started) << err.str();
        run = std::move(started).value();
        // Advances the run until Step reports the end. The world then stands still, so repeated
        // draws differ only by what a test changes itself.
        while (run->Step()) {
        }
        WindowOptions wo;
        wo.visible = false;
        wo.allowOffscreenDriver = true;
        auto opened = GlWindow::Open(wo);
        ASSERT_TRUE(opened) << opened.error().message;
        window = std::move(opened).value();
        auto made = GlRenderer::Create({});
        ASSERT_TRUE(made) << made.error();
        renderer = std::move(made).value();
        auto framebuffer = OffscreenTarget::Create(kW, kH);
        ASSERT_TRUE(framebuffer) << framebuffer.error();
        target = std::move(framebuffer).value();
        // Draw does not bind anything, so the target bound here has to stay bound for every render
        // and read of the test.
        target->Bind();
    }
    void Draw() {
        renderer->Render(run->world(), kW, kH);
        pixels = renderer->ReadPixels(kW, kH);
    }
    // Flips the row, because the point counts from the bottom and the pixel rows from the top:
    // (10, 0) reads row 959, at byte (959 * 540 + 10) * 4. Points off the screen are clamped to
    // the nearest edge pixel instead of reading outside the buffer. Draw must have filled the
    // pixels first.
    Rgb At(Vec2 bottomLeftPixel) const {
        const int x = std::clamp(static_cast<int>(bottomLeftPixel.x), 0, kW - 1);
        const int y = std::clamp(kH - 1 - static_cast<int>(bottomLeftPixel.y), 0, kH - 1);
        const uint8_t* p = &pixels[static_cast<size_t>((y * kW + x) * 4)];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the screen (origin bottom left) where a world point shows.
    Vec2 Project(Vec3 world) const {
        const Camera* cam = Camera::main(run->world());
        const Vec4 clip =
            cam->ProjectionMatrix(static_cast<float>(kW) / kH) * cam->ViewMatrix() * Vec4(world, 1);
        // The divide by w gives coordinates from -1 to 1 for visible points, which are then scaled
        // to pixels: (0, 0) becomes (270, 480). The point must lie in front of the camera for this
        // to mean anything.
        const Vec2 ndc = Vec2(clip) / clip.w;
        return (ndc * 0.5f + 0.5f) * Vec2(kW, kH);
    }
    Transform& Object(const char* name) const { return run->world().Find(name)->transform(); }

    // Members are destroyed in reverse order, so the target and renderer go while the window's
    // context still exists, and the run goes last. Keep this order when adding GL objects.
    std::unique_ptr<app::Run> run;
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<OffscreenTarget> target;
    std::vector<uint8_t> pixels;
};

} // namespace

TEST_F(ShotFixture, TheSceneRendersWithAHoleCutIntoTheGroundAndTheLabelWritten) {
    Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH * 4));
    EXPECT_TRUE(renderer->fontProblem().empty()) << renderer->fontProblem();

    std::set<uint32_t> colours;
    // Looks at every 97th pixel, about 5300 of them. As 97 does not divide the row width of 540,
    // the sampled columns shift from row to row instead of repeating.
    for (size_t i = 0; i < pixels.size(); i += 4 * 97)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the picture is not uniform";

    // The opening's centre against bare ground beside and beyond it, well outside its rim.
    const Vec3 hole = Object("Hole").position();
    const float around = 1.6f + 1.5f;
    const float centre = At(Project(hole)).luma();
    // The darker of the two ground samples sets the limit, so the opening must stand out from
    // both. With lumas of 200 and 150 the centre has to stay below 60.
    const float ground = std::min(At(Project(hole + Vec3(0, 0, around))).luma(),
                                  At(Project(hole - Vec3(around, 0, 0))).luma());
    EXPECT_LT(centre, 0.4f * ground) << "centre " << centre << ", ground " << ground;

    // The label's rectangle holds dark text pixels on the light sky, and not only them.
    const GameObject* label = run->world().Find("ScoreLabel");
    const ScreenRect rect = *run->world().Get<Ui>().ScreenRectOf(*label);
    int textPixels = 0, all = 0;
    for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y)
        for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x, ++all)
            textPixels += At(Vec2(x, y)).luma() < 80;
    // The bounds scale with the label: of 10000 pixels, more than 200 and fewer than 5000 must be
    // dark.
    EXPECT_GT(textPixels, all / 50) << "text in the label";
    EXPECT_LT(textPixels, all / 2) << "letters, not a filled box";
}

TEST_F(ShotFixture, AnItemBelowTheGroundShowsThroughTheOpeningOnly) {
    // The red ball hangs inside the pit, below the ground's top.
    Transform& ball = Object("Falling");
    // Guards the test's premise: if the scene no longer brings the ball this low in half a second,
    // the test stops here instead of misjudging colours.
    ASSERT_LT(ball.position().y, -0.5f);
    Draw();
    const Rgb inside = At(Project(ball.position()));
    EXPECT_GT(inside.r, 120) << "seen through the opening";
    EXPECT_LT(inside.g, 80);

    // The same ball under the ground away from the opening is hidden by the ground.
    ball.SetPosition(ball.position() + Vec3(0, 0, 6));
    Draw();
    const Rgb hidden = At(Project(ball.position()));
    // Red alone would not do, because light ground also has a high red value; only high red
    // together with low green marks the ball.
    EXPECT_FALSE(hidden.r > 120 && hidden.g < 80) << hidden.r << "," << hidden.g << "," << hidden.b;
    EXPECT_GT(hidden.luma(), 120) << "the light ground shows there";
}

TEST_F(ShotFixture, DrawCallsStayFlatAsItemsOfOneKindMultiply) {
    World& w = run->world();
    std::vector<int> calls, drawn;
    for (int total : {300, 2000}) {
        // Counts on from the renderers already present, so the scene's own objects are part of the
        // total and the second pass adds 1700 to the first.
        for (int i = static_cast<int>(w.FindObjectsOfType<MeshRenderer>().size()); i < total; ++i) {
            GameObject& o = w.CreateObject("Coin");
            // Rows from near to far whatever the count: both counts have near and far (coarser) coins.
            o.transform().SetLocalPosition(
                {static_cast<float>(i / 100 % 20) * 0.5f - 5, 0.3f, static_cast<float>(i % 100) * 0.5f});
            // The mesh is set between the two calls, so the component has its mesh by the time
            // construction ends.
            w.BeginConstruction();
            o.AddComponent<MeshRenderer>().mesh = "coin";
            w.EndConstruction();
        }
        Draw();
        calls.push_back(renderer->stats().drawCalls);
        drawn.push_back(renderer->stats().instances);
    }
    EXPECT_EQ(calls[0], calls[1]);
    // The lower bound is far under the 1700 added objects, so the test does not require each one
    // to be drawn.
    EXPECT_GT(drawn[1], drawn[0] + 500) << "many more coins drawn, in the same calls";
}

TEST(Shot, WritesAPngOfTheAskedSizeAndFailsClearlyWhereItCannotWrite) {
    if (!SINKHOLE_HAVE_XVFB) GTEST_SKIP() << "xvfb-run is missing";
    app::RunOptions o = FixtureOptions("png");
    o.width = 270;
    o.height = 480;
    o.seconds = 0.2;
    const auto file = o.dataDir / "street.png";
    std::ostringstream err;
    ASSERT_EQ(app::TakeShot(o, file, err), 0) << err.str();
    std::ifstream png(file, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, then width at
    // byte 16 and height at byte 20, both big-endian; 270 is stored as 0, 0, 1, 14. Zero filling
    // makes a short file fail the signature check.
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(16), 270);
    EXPECT_EQ(be32(20), 480);

    std::ostringstream err2;
    EXPECT_EQ(app::TakeShot(o, o.dataDir / "no" / "such" / "dir.png", err2), 2);
    EXPECT_NE(err2.str().find("does not exist"), std::string::npos) << err2.str();
}

TEST(Window, WithoutADisplayPlayGivesWayBeforeAnythingRuns) {
    std::map<std::string, std::string> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name)) {
            // Copied into a string before unsetenv, which may invalidate the pointer from getenv.
            saved[name] = v;
            unsetenv(name);
        }
    app::RunOptions o = FixtureOptions("nowindow");
    o.report = o.dataDir / "report.json";
    std::ostringstream out, err;
    const int code = app::PlayInWindow(o, out, err);
    // Restored before the checks, so later tests in this process find the environment as it was
    // whatever the outcome.
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(code, app::kNoWindow);
    EXPECT_FALSE(std::filesystem::exists(*o.report))
        << "no run started: the caller falls back to the headless one";
}
