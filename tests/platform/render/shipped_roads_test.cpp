// Every shipped level drawn as `sinkhole shot` draws it at 540x960, a few seconds into the run: the
// player's own hole must stand out from the road it is cut into. The rim (the dark ring round the
// opening) is compared with the road just outside it by Rec. 601 luma; medians over a ring of points
// keep a swallowed item or a spark crossing one of them from deciding the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "app/cli/options.h"
#include "app/run/runner.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {

constexpr int kW = 540, kH = 960;
constexpr int kShippedLevels = 8;
// The rim is a torus of outer radius 1.075 hole radii lying round the opening of radius 1; the road
// is read well clear of it, still short of the road's edge for any place the runner steers to.
constexpr float kRimAt = 1.04f, kRoadAt = 1.9f;
constexpr float kLeastDifference = 40;

struct Figures {
    float rim = 0, road = 0;
};

class ShippedRoad : public ::testing::TestWithParam<int> {
protected:
    Figures Shoot(int scene) {
        app::RunOptions o;
        o.dataDir = std::filesystem::path(SINKHOLE_TEST_BINARY_DIR) / "shipped_roads" / std::to_string(scene);
        std::filesystem::remove_all(o.dataDir);
        o.contentRoot = app::DefaultLevelsDir();
        o.width = kW;
        o.height = kH;
        o.scene = scene;
        o.autopilot = "collect";
        o.seconds = 4; // the run has started and the hole is on the road
        std::ostringstream err;
        auto started = app::Run::Start(o, err);
        if (!started) {
            ADD_FAILURE() << err.str();
            return {};
        }
        const std::unique_ptr<app::Run> run = std::move(started).value();
        while (run->Step()) {
        }
        WindowOptions wo;
        wo.visible = false;
        wo.allowOffscreenDriver = true;
        auto window = GlWindow::Open(wo);
        auto renderer =
            window ? GlRenderer::Create({}) : Result<std::unique_ptr<GlRenderer>>(Fail("no window"));
        auto target = OffscreenTarget::Create(kW, kH);
        if (!window || !renderer || !target) {
            ADD_FAILURE() << "cannot draw offscreen";
            return {};
        }
        (*target)->Bind();
        World& world = run->world();
        (*renderer)->Render(world, kW, kH);
        pixels_ = (*renderer)->ReadPixels(kW, kH);

        const GameObject* hole = world.Find("Hole");
        const Camera* camera = Camera::main(world);
        if (!hole || !camera) {
            ADD_FAILURE() << "no Hole or no main camera";
            return {};
        }
        toClip_ = camera->ProjectionMatrix(static_cast<float>(kW) / kH) * camera->ViewMatrix();
        const Vec3 centre = hole->transform().position();
        const float radius = hole->transform().lossyScale().x;
        return {RingLuma(centre, kRimAt * radius), RingLuma(centre, kRoadAt * radius)};
    }

private:
    float Luma(Vec3 p) const {
        const Vec4 clip = toClip_ * Vec4(p, 1);
        const Vec2 px = (Vec2(clip) / clip.w * 0.5f + 0.5f) * Vec2(kW, kH);
        const int x = std::clamp(static_cast<int>(px.x), 0, kW - 1);
        const int y = std::clamp(kH - 1 - static_cast<int>(px.y), 0, kH - 1);
        const uint8_t* c = &pixels_[static_cast<size_t>((y * kW + x) * 4)];
        return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    }
    // The median luma of 24 points on a circle round `centre` on the road's surface.
    float RingLuma(Vec3 centre, float radius) const {
        std::vector<float> lumas;
        for (int i = 0; i < 24; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 24;
            lumas.push_back(Luma(centre + Vec3(std::cos(a), 0, std::sin(a)) * radius));
        }
        std::nth_element(lumas.begin(), lumas.begin() + 12, lumas.end());
        return lumas[12];
    }
    std::vector<uint8_t> pixels_;
    Mat4 toClip_{1};
};

TEST_P(ShippedRoad, TheHolesRimStandsOutFromTheRoadByFortyInLuma) {
    if (!SINKHOLE_HAVE_XVFB) GTEST_SKIP() << "xvfb-run is missing";
    const Figures f = Shoot(GetParam());
    EXPECT_GE(std::fabs(f.road - f.rim), kLeastDifference) << "rim " << f.rim << ", road " << f.road;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedRoad, ::testing::Range(1, kShippedLevels + 1));

} // namespace
