// The window's pause inside a virtual X server: Escape stops the game under the "PAUSED" card, a press
// goes on without reaching the game, and a second Escape quits.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app_fixture.h"

using sinkhole::test::Quoted;
using sinkhole::test::Shell;
using sinkhole::test::TempFolder;

namespace {

/// How many pixels of the band from `fromTop` to `toTop` (fractions of the height) are the card's
/// yellow title.
int YellowPixels(const std::filesystem::path& png, float fromTop, float toTop) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px(stbi_load(png.string().c_str(), &w, &h, &channels, 3),
                                                       stbi_image_free);
    if (!px) return -1;
    int yellow = 0;
    for (int y = static_cast<int>(fromTop * h); y < static_cast<int>(toTop * h); ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px.get() + (static_cast<size_t>(y) * w + x) * 3;
            yellow += p[0] > 220 && p[1] > 180 && p[2] < 90;
        }
    return yellow;
}

TEST(WindowPause, EscapePausesAPressGoesOnAndASecondEscapeQuits) {
    if (!SINKHOLE_WINDOW_TOOLS) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    TempFolder tmp("window-pause");
    // The first click after the pause only goes on; the second starts the round. Each pause lasts
    // at least a second of real time that the game does not see.
    tmp.Write("drive.sh", R"(#!/bin/sh
set -u
SINKHOLE_LAST_FRAME="$1/last.png" ")" +
                              std::string(SINKHOLE_BINARY) +
                              R"(" play --scene 1 --data-dir "$1/data" --seconds 30 --strict \
  --report "$1/report.json" --events "$1/events.jsonl" >"$1/play.out" 2>&1 &
game=$!
w=$(xdotool search --sync --name '^Sinkhole$' | head -n 1)
sleep 1
xdotool key --window $w Escape
sleep 1.2
xdotool mousemove --window $w 270 700 click 1
sleep 1
xdotool mousemove --window $w 270 700 click 1
sleep 0.5
xdotool key --window $w Escape
sleep 1.2
xdotool key --window $w Escape
wait $game
)");
    const int exit = Shell("timeout 60 " SINKHOLE_XVFB_RUN_OWN " -s '-screen 0 1280x1024x24' sh " +
                           Quoted(tmp / "drive.sh") + " " + Quoted(tmp.path()));
    ASSERT_EQ(exit, 0) << tmp.Read("play.out");

    const nlohmann::json report = nlohmann::json::parse(tmp.Read("report.json"));
    const double game = report["game_seconds"], wall = report["wall_seconds"];
    EXPECT_LT(game, 10) << "the second Escape quit long before --seconds";
    EXPECT_GT(wall - game, 2.0) << "two pauses of over a second each stood still";

    int roundStarts = 0;
    std::ifstream events(tmp / "events.jsonl");
    for (std::string line; std::getline(events, line);)
        roundStarts += nlohmann::json::parse(line)["type"] == "round_start";
    EXPECT_EQ(roundStarts, 1) << "the press that goes on is the pause's; the next one starts the round";

    // The last picture is the paused one: the yellow "PAUSED" over the middle of the window.
    EXPECT_GT(YellowPixels(tmp / "last.png", 0.4f, 0.5f), 500);
}

} // namespace
