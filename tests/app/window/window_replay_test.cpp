// A window session of the shipped demo level, played by xdotool inside a virtual X server (a power-up
// button, a press, a drag, a release and R), recorded with --record, then replayed: headless with
// `run --replay` and in a window with `play --replay`. Each replay writes the same report (but for
// the wall time) and the same events as the window session did.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/run/content_files.h"
#include "app_fixture.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

using namespace sinkhole;
using namespace sinkhole::app;
using sinkhole::test::Quoted;
using sinkhole::test::Shell;
using sinkhole::test::TempFolder;

namespace {

constexpr int kWidth = 540, kHeight = 960;

/// Where the waiting level's hole offer sits, in window pixels from the top left (as xdotool counts).
std::pair<int, int> HoleOfferInWindow(const TempFolder& tmp) {
    RunOptions o = test::RunIn(DefaultLevelsDir(), tmp / "probe");
    o.scene = 1;
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    EXPECT_TRUE(started) << err.str();
    if (!started) return {0, 0};
    const std::unique_ptr<app::Run> run = std::move(started).value();
    for (int i = 0; i < 10; ++i)
        run->Step();
    const std::optional<Vec2> at = run->world().Get<Ui>().ClickPoint("HoleOffer");
    EXPECT_TRUE(at) << "the demo level shows no hole offer";
    if (!at) return {0, 0};
    return {static_cast<int>(at->x), kHeight - static_cast<int>(at->y)};
}

class WindowReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!SINKHOLE_WINDOW_TOOLS) return;
        tmp = new TempFolder("window-replay");
        Store::Open(DefaultStoreFile(*tmp / "data"))->store->SetFloat("Coins", 500);
        const auto [bx, by] = HoleOfferInWindow(*tmp);
        const std::string script = R"(#!/bin/sh
set -u
")" + std::string(SINKHOLE_BINARY) +
                                   R"(" play --data-dir "$1/data" --record "$1/session.replay" \
    --report "$1/window.json" --events "$1/window.jsonl" --seconds 12 --strict --size )" +
                                   std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                   R"( >"$1/play.out" 2>&1 &
game=$!
w=$(xdotool search --sync --name '^Sinkhole$' | head -n 1)
# The level is on screen once its load is in the events (a slow machine takes a while to get there).
for i in $(seq 600); do grep -q '"type":"scene","index":1' "$1/window.jsonl" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
xdotool mousemove --window "$w" )" +
                                   std::to_string(bx) + " " + std::to_string(by) +
                                   R"( click 1
sleep 0.5
xdotool mousemove --window "$w" 270 700 mousedown 1
sleep 0.3
xdotool mousemove --window "$w" 180 700
sleep 0.3
xdotool mousemove --window "$w" 360 700
sleep 0.3
xdotool mouseup 1
sleep 0.7
xdotool key --window "$w" r
wait $game
)";
        tmp->Write("drive.sh", script);
        windowExit = Shell("timeout 100 " SINKHOLE_XVFB_RUN_OWN " sh " + Quoted(*tmp / "drive.sh") + " " +
                           Quoted(tmp->path()));
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    void SetUp() override {
        if (!SINKHOLE_WINDOW_TOOLS) GTEST_SKIP() << "xvfb-run or xdotool is missing";
        ASSERT_EQ(windowExit, 0) << tmp->Read("play.out");
    }

    static void ExpectSameGame(const std::string& prefix) {
        EXPECT_EQ(test::ReportOf(*tmp / (prefix + ".json")), test::ReportOf(*tmp / "window.json"));
        EXPECT_EQ(test::Lines(*tmp / (prefix + ".jsonl")), test::Lines(*tmp / "window.jsonl"));
    }

    static inline TempFolder* tmp = nullptr;
    static inline int windowExit = -1;
};

TEST_F(WindowReplay, HeadlessReplayGivesTheWindowsGameAndRefusesOtherContent) {
    // The session went through what the test drove.
    const std::string replay = tmp->Read("session.replay");
    for (const char* line : {"\npress 0 ", "\nmove ", "\nrelease 0 ", "\nkey-down R\n", "\nkey-up R\n"})
        EXPECT_NE(replay.find(line), std::string::npos) << "no '" << line + 1 << "' in the replay";
    const nlohmann::json report = test::ReportOf(*tmp / "window.json");
    EXPECT_EQ(report["coins"], 350.0) << "the hole offer (150 coins) was bought";
    EXPECT_GE(report["scene_loads"], 3) << "boot, the level, and R's reload";

    const std::string run = Quoted(SINKHOLE_BINARY) + " run --replay " + Quoted(*tmp / "session.replay");
    ASSERT_EQ(Shell(run + " --data-dir " + Quoted(*tmp / "headless-data") + " --report " +
                    Quoted(*tmp / "headless.json") + " --events " + Quoted(*tmp / "headless.jsonl") +
                    " --strict"),
              0);
    ExpectSameGame("headless");

    std::filesystem::copy(DefaultLevelsDir(), *tmp / "edited", std::filesystem::copy_options::recursive);
    tmp->Write("edited/scenes/level01.json",
               tmp->Read("edited/scenes/level01.json") + "\n// moved a crate\n");
    const std::string edited =
        run + " --levels " + Quoted(*tmp / "edited") + " --data-dir " + Quoted(*tmp / "edited-data");
    EXPECT_EQ(Shell(edited + " 2> " + Quoted(*tmp / "refused.err")), 2);
    EXPECT_NE(tmp->Read("refused.err").find("was recorded on other content"), std::string::npos)
        << tmp->Read("refused.err");
    EXPECT_EQ(Shell(edited + " --force 2>/dev/null"), 0);
}

TEST_F(WindowReplay, WindowReplayGivesTheSameGame) {
    const int code =
        Shell("timeout 100 " SINKHOLE_XVFB_RUN_OWN " " + Quoted(SINKHOLE_BINARY) + " play --replay " +
              Quoted(*tmp / "session.replay") + " --data-dir " + Quoted(*tmp / "shown-data") + " --report " +
              Quoted(*tmp / "shown.json") + " --events " + Quoted(*tmp / "shown.jsonl") + " --strict > " +
              Quoted(*tmp / "shown.out") + " 2>&1");
    ASSERT_EQ(code, 0) << tmp->Read("shown.out");
    ExpectSameGame("shown");
}

// A replay whose frames last far longer than the game's cap (a recording holds the real seconds
// before the cap) is shown at the cap's pace, and a stop signal ends the window while it waits: the
// run is ended in order (its report written) and the process then ends by the signal, as a headless
// run does.
TEST(WindowReplaySignal, AStopSignalEndsAReplayWaitingOnAHugeFrame) {
    if (!SINKHOLE_WINDOW_TOOLS) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    TempFolder tmp("window-replay-signal");
    std::string replay = "sinkhole-replay 1\nseed 1\nscene 0\nsize 270 480\ncontent " +
                         HashContent(DefaultLevelsDir()) + "\nbegin\n";
    int frame = 1;
    for (; frame <= 5; ++frame)
        replay += "frame " + std::to_string(frame) + " 0.016\n";
    for (; frame <= 1005; ++frame)
        replay += "frame " + std::to_string(frame) + " 1e9\n";
    tmp.Write("huge.replay", replay);
    // Job control keeps SIGINT reaching the game (a background job of a plain shell ignores it); bash
    // has it without a terminal.
    tmp.Write("stop.sh", R"(#!/bin/bash
set -m
")" + std::string(SINKHOLE_BINARY) +
                             R"(" play --replay "$1/huge.replay" --data-dir "$1/data" --events "$1/$2.jsonl" \
    --report "$1/$2.json" >"$1/$2.out" 2>&1 &
game=$!
for i in $(seq 600); do grep -q '"type":"scene"' "$1/$2.jsonl" 2>/dev/null && break; sleep 0.1; done
sleep 1
kill -$2 $game
for i in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
if kill -0 $game 2>/dev/null; then kill -KILL $game; wait $game; echo stuck >"$1/$2.status"; exit 0; fi
wait $game
echo $? >"$1/$2.status"
)");
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"TERM", SIGTERM}, {"INT", SIGINT}};
    for (const auto& c : cases) {
        ASSERT_EQ(Shell("timeout 100 " SINKHOLE_XVFB_RUN_OWN " bash " + Quoted(tmp / "stop.sh") + " " +
                        Quoted(tmp.path()) + " " + c.name),
                  0);
        const std::string status = tmp.Read(std::string(c.name) + ".status");
        EXPECT_EQ(status, std::to_string(128 + c.signal) + "\n")
            << "SIG" << c.name << " did not end the window within 5 s by the signal (stuck: still running)\n"
            << tmp.Read(std::string(c.name) + ".out");
        const nlohmann::json report = test::ReportOf(tmp / (std::string(c.name) + ".json"));
        // A second passed between the first load and the signal: some huge frames went by, each in the cap.
        EXPECT_GT(report["frames"], 6) << "the huge frames were shown, each for the cap";
        EXPECT_LT(report["frames"], 30) << "a huge frame is shown for the cap, no shorter";
    }
}

} // namespace
