// The demo level in a window that changes size inside a virtual X server (xdotool resizes it, presses
// F11, then resizes it to the screen as a window manager does, and presses R): the window's last frame
// (written through SINKHOLE_LAST_FRAME) fills the new size, with the sky at the top, the hole cut into
// the road and the interface where the game lays it out at that size.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "app_fixture.h"
#include "platform/camera/camera.h"
#include "platform/ui/ui.h"

using namespace sinkhole;
using namespace sinkhole::app;
using sinkhole::test::Quoted;
using sinkhole::test::Shell;
using sinkhole::test::TempFolder;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    bool sky() const { return b > 180 && b > r + 30 && b >= g; }
    bool grey() const { return std::max({r, g, b}) - std::min({r, g, b}) < 40; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// A window's picture, rows from the top, read at points measured from the bottom left as the game's
/// screen is.
class Picture {
public:
    explicit Picture(const std::filesystem::path& png) {
        int channels = 0;
        pixels_.reset(stbi_load(png.string().c_str(), &width_, &height_, &channels, 3));
    }
    bool loaded() const { return pixels_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// The mean colour of the square of half side `r` around a point (particles and edges average out).
    Rgb Around(Vec2 p, int r = 3) const {
        Rgb sum;
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx, ++n) {
                const Rgb c = At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
            }
        return {sum.r / n, sum.g / n, sum.b / n};
    }
    /// The median brightness of the square of half side `r` around a point: a few bright sparks
    /// drifting over a dark spot leave it dark, as the eye sees it.
    float MedianLumaAround(Vec2 p, int r) const {
        std::vector<float> lumas;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                lumas.push_back(At(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy).luma());
        std::nth_element(lumas.begin(), lumas.begin() + lumas.size() / 2, lumas.end());
        return lumas[lumas.size() / 2];
    }
    /// The share of a rectangle's pixels that are bright (light text on a darker field).
    float BrightShare(const ScreenRect& rect) const {
        int bright = 0, all = 0;
        for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y)
            for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x, ++all)
                bright += At(x, y).luma() > 200;
        return all ? static_cast<float>(bright) / static_cast<float>(all) : 0.0f;
    }

private:
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(height_ - 1 - y, 0, height_ - 1);
        const unsigned char* p = pixels_.get() + (static_cast<size_t>(y) * width_ + x) * 3;
        return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> pixels_;
    int width_ = 0, height_ = 0;
};

/// Where the game puts things on a screen of that size: the demo level run headless for two seconds.
struct Layout {
    Vec2 hole, roadLeft, roadRight; ///< pixels, from the bottom left
    ScreenRect coinsBar, coin, coinsText, holeOffer;
};

Layout LayoutAt(const TempFolder& tmp, int width, int height) {
    RunOptions o = test::RunIn(DefaultLevelsDir(), tmp / "probe");
    o.scene = 1;
    o.width = width;
    o.height = height;
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    EXPECT_TRUE(started) << err.str();
    Layout l{};
    if (!started) return l;
    const std::unique_ptr<app::Run> run = std::move(started).value();
    for (int i = 0; i < 120; ++i)
        run->Step();
    World& world = run->world();
    const Camera* camera = Camera::main(world);
    const GameObject* hole = world.Find("Hole");
    if (!camera || !hole) {
        ADD_FAILURE() << "the demo level has no main camera or no Hole";
        return l;
    }
    const Mat4 toClip = camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) *
                        camera->ViewMatrix();
    const auto project = [&](Vec3 p) {
        const Vec4 clip = toClip * Vec4(p, 1);
        return (Vec2(clip) / clip.w * 0.5f + 0.5f) * Vec2(width, height);
    };
    // Well outside the rim (radius 1.08 at the hole's scale) and still on the road.
    const Vec3 centre = hole->transform().position();
    const float beside = 2.6f * hole->transform().lossyScale().x;
    l.hole = project(centre);
    l.roadLeft = project(centre - Vec3(beside, 0, 0));
    l.roadRight = project(centre + Vec3(beside, 0, 0));
    const Ui& ui = world.Get<Ui>();
    const auto rect = [&](const char* name) {
        const GameObject* object = world.Find(name);
        const std::optional<ScreenRect> r = object ? ui.ScreenRectOf(*object) : std::nullopt;
        EXPECT_TRUE(r) << "no " << name << " on screen";
        return r.value_or(ScreenRect{});
    };
    l.coinsBar = rect("CoinsBar");
    l.coin = rect("Coin");
    l.coinsText = rect("CoinsText");
    l.holeOffer = rect("HoleOffer");
    return l;
}

Vec2 Centre(const ScreenRect& r) {
    return (r.min + r.max) * 0.5f;
}

struct ResizeCase {
    const char* name;
    const char* drive; ///< xdotool lines, with the game's window in $w
    int width, height; ///< the window's size at the end
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name << " (" << c.width << "x" << c.height << ")";
}

const ResizeCase kCases[] = {
    {"Wider", "xdotool windowsize $w 800 600", 800, 600},
    {"Smaller", "xdotool windowsize $w 360 640", 360, 640},
    // A window manager carries out F11 by giving the window the screen, after SDL has already taken
    // the screen's size for the window's.
    {"FullScreen", "xdotool key --window $w F11\nsleep 0.3\nxdotool windowsize $w 1280 1024", kScreenWidth,
     kScreenHeight},
    {"FullScreenThenReload",
     "xdotool key --window $w F11\nsleep 0.3\nxdotool windowsize $w 1280 1024\nsleep 0.5\n"
     "xdotool key --window $w r",
     kScreenWidth, kScreenHeight},
};

class WindowResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResize, TheLastFrameFillsTheNewSizeWithSkyHoleRoadAndInterfaceInPlace) {
    if (!SINKHOLE_WINDOW_TOOLS) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    const ResizeCase& c = GetParam();
    TempFolder tmp(std::string("window-resize-") + c.name);
    tmp.Write("drive.sh",
              R"(#!/bin/sh
set -u
")" + std::string(SINKHOLE_BINARY) +
                  R"(" store set Coins float 340 --data-dir "$1/data" >/dev/null
SINKHOLE_LAST_FRAME="$1/last.png" ")" +
                  std::string(SINKHOLE_BINARY) +
                  R"(" play --scene 1 --data-dir "$1/data" --seconds 4 --strict >"$1/play.out" 2>&1 &
game=$!
w=$(xdotool search --sync --name '^Sinkhole$' | head -n 1)
sleep 1
)" + c.drive + R"(
wait $game
)");
    const int exit = Shell("timeout 60 " SINKHOLE_XVFB_RUN_OWN " -s '-screen 0 " +
                           std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24' sh " +
                           Quoted(tmp / "drive.sh") + " " + Quoted(tmp.path()));
    ASSERT_EQ(exit, 0) << tmp.Read("play.out");
    const Picture shot(tmp / "last.png");
    ASSERT_TRUE(shot.loaded()) << "no last frame: " << tmp.Read("play.out");
    ASSERT_EQ(shot.width(), c.width);
    ASSERT_EQ(shot.height(), c.height);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);

    // Sky over both top corners, ground under both bottom ones: the view fills the window.
    for (const Vec2 corner : {Vec2(4, h - 5), Vec2(w - 5, h - 5)})
        EXPECT_TRUE(shot.Around(corner).sky()) << "top corner " << corner.x << ": " << shot.Around(corner);
    for (const Vec2 corner : {Vec2(4, 4), Vec2(w - 5, 4)})
        EXPECT_FALSE(shot.Around(corner).sky())
            << "bottom corner " << corner.x << ": " << shot.Around(corner);

    const Layout at = LayoutAt(tmp, c.width, c.height);
    // The hole is cut into the road: its pit is dark where the camera puts it, grey road on both sides.
    // The pit's sparks fly over it, so its brightness is the median of its pixels.
    const Rgb left = shot.Around(at.roadLeft), right = shot.Around(at.roadRight);
    const float pit = shot.MedianLumaAround(at.hole, 3);
    EXPECT_TRUE(left.grey() && right.grey()) << "road beside the hole: " << left << ", " << right;
    EXPECT_LT(pit, 0.5f * std::min(left.luma(), right.luma()))
        << "pit brightness " << pit << " (around " << shot.Around(at.hole) << "), road " << left << ", "
        << right;

    // The coin bar at its top-right anchor: a dark band under the sky with the yellow coin and the
    // light total in it.
    const Rgb coin = shot.Around(Centre(at.coin));
    EXPECT_TRUE(coin.r > 200 && coin.g > 160 && coin.b < 120) << "coin " << coin;
    const Rgb bar = shot.Around(at.coinsBar.max - Vec2(6), 2);
    const Rgb above = shot.Around(Vec2(Centre(at.coinsBar).x, (at.coinsBar.max.y + h) / 2), 2);
    EXPECT_TRUE(above.sky()) << "above the bar " << above;
    EXPECT_LT(bar.luma(), above.luma() - 20) << "bar " << bar << ", sky " << above;
    const float total = shot.BrightShare(at.coinsText);
    EXPECT_GT(total, 0.01f) << "the coin total is written";
    EXPECT_LT(total, 0.5f);

    // The hole offer button in its colour at its place (the coins buy it), its two lines written on it.
    const Rgb button = shot.Around(at.holeOffer.min + Vec2(6), 2);
    EXPECT_TRUE(button.b > 170 && button.r < 90) << "button " << button;
    const float label = shot.BrightShare(at.holeOffer);
    EXPECT_GT(label, 0.02f) << "the offer's text";
    EXPECT_LT(label, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResizeCase>& p) { return p.param.name; });

} // namespace
