/*
 * Checks the text format of input scripts and the frames in which their commands reach the input.
 * Parsing yields either a list of commands ordered by time or an error that carries the line
 * number. For playback, a helper feeds the commands through a ScriptPlayer added as an input
 * source, runs a fixed number of frames and records what the input queries return in each. The
 * tests then compare frame indexes and pixel positions, worked out from 60 frames per second and a
 * screen of 540 by 960.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/input/script.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

TEST(InputScript, MalformedLinesNameTheirLine) {
    struct Row {
        const char* text;
        int line;
        const char* expected;
    };
    const Row rows[] = {
        {"0 down 0.5", 1, "expected 'down X Y' (2 arguments), got 1"},
        {"# header\n\n0.5 jump 1 2", 3, "unknown command 'jump'"},
        {"0 tap 0.5 abc", 1, "expected a number for Y, got 'abc'"},
        {"0 move 1.5 0.5", 1, "fraction of the screen from 0 to 1"},
        {"x down 0.5 0.5", 1, "expected a time in seconds first"},
        {"-1 up", 1, "0 seconds or more"},
        {"0 up\n1 up now", 2, "expected 'up' (0 arguments), got 1"},
        {"0 drag 0 0 1 1", 1, "drag X1 Y1 X2 Y2 D"},
        {"0 drag 0 0 1 1 -2", 1, "duration D of 0 seconds or more"},
        {"0 key NoSuchKey", 1, "expected an SDL key name"},
        {"0 key", 1, "key NAME"},
        {"0 click   # no name", 1, "click NAME"},
        {"0.25", 1, "expected a command after the time"},
        {"0 tap 0.5 0.5\n0 tap nan 0.5", 2, "expected a number for X"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const ScriptParse p = ParseInputScript(r.text, "level.txt");
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().line, r.line);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(p.error().message.rfind("level.txt:" + std::to_string(r.line) + ": ", 0), 0u)
            << p.error().message;
        EXPECT_NE(p.error().message.find(r.expected), std::string::npos) << p.error().message;
    }
}

TEST(InputScript, ParsesEveryCommandAndOrdersByTimeStably) {
    const ScriptParse p = ParseInputScript("# a run\n"
                                           "2 click Next Button   # spaces belong to the name\n"
                                           "1.5 key Left Shift\n"
                                           "0 down 0.25 0.75\n"
                                           "\t0   move 1 0\n"
                                           "1.5 drag 0 0.1 1 0.9 0.5\n"
                                           "+3 up\r\n"
                                           "3 tap 0.5 0.5\n");
    ASSERT_TRUE(p) << p.error().message;
    ASSERT_EQ(p->size(), 7u);
    std::vector<int> lines;
    for (const auto& c : *p)
        lines.push_back(c.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 5, 3, 6, 2, 7, 8}));
    EXPECT_EQ((*p)[0].from, Vec2(0.25f, 0.75f));
    EXPECT_EQ((*p)[2].key, KeyIdOf("Left Shift"));
    EXPECT_EQ((*p)[3].to, Vec2(1, 0.9f));
    EXPECT_DOUBLE_EQ((*p)[3].duration, 0.5);
    EXPECT_EQ((*p)[4].name, "Next Button");
}

TEST(InputScript, UnreadableFileIsAnError) {
    const ScriptParse p = LoadInputScript("/nonexistent/dir/script.txt");
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().message.find("/nonexistent/dir/script.txt"), std::string::npos);
}

/// Plays a script in a 60 fps headless world and records, frame by frame, what the input showed.
struct Played {
    // Values are copied after the frame has run; down, held and up refer to mouse button 0, the
    // key fields to R.
    struct FrameState {
        double t;
        bool down, held, up;
        Vec2 position;
        bool keyDown, keyUp;
    };
    std::vector<FrameState> frames;
    std::shared_ptr<ScriptPlayer> player;

    // The whole script plays inside the constructor. The world and its input are destroyed on
    // return, so tests may use only the copied frames and the shared player. A script that fails
    // to parse is reported and replaced by an empty list, so the frames still exist for indexing.
    Played(const char* script, int frameCount, ClickResolver resolve = nullptr) {
        test::TestWorld tw;
        Input& in = InstallInput(tw.world);
        const ScriptParse p = ParseInputScript(script);
        EXPECT_TRUE(p) << (p ? "" : p.error().message);
        player = std::make_shared<ScriptPlayer>(p ? *p : std::vector<ScriptCommand>{}, std::move(resolve));
        // Added before the first frame, so commands at time 0 can land in frame 0.
        in.AddSource(player);
        for (int i = 0; i < frameCount; ++i) {
            tw.Frames(1);
            frames.push_back({tw.world.time.unscaledTime, in.GetMouseButtonDown(0), in.GetMouseButton(0),
                              in.GetMouseButtonUp(0), in.mousePosition(), in.GetKeyDown("R"),
                              in.GetKeyUp("R")});
        }
    }
    /// Index (0-based) of the frames where the pointer went down / came up.
    std::vector<int> Downs() const {
        return Where([](const FrameState& f) { return f.down; });
    }
    std::vector<int> Ups() const {
        return Where([](const FrameState& f) { return f.up; });
    }
    template <class P> std::vector<int> Where(P pred) const {
        std::vector<int> out;
        for (size_t i = 0; i < frames.size(); ++i)
            if (pred(frames[i])) out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST(InputScript, CommandAppliesInTheFirstFrameStartingAtOrAfterItsTime) {
    // Frame k (0-based) starts at (k + 1) / 60 s.
    struct Row {
        const char* script;
        int frame;
    };
    // Frame 2 starts at 3 / 60 = 0.05 s and takes a command for exactly that time; 0.051 has to
    // wait for frame 3 at about 0.067 s.
    const Row rows[] = {
        {"0 down 0.5 0.5", 0},
        {"0.0166667 down 0.5 0.5", 0}, // the first frame's own time
        {"0.05 down 0.5 0.5", 2},      // exactly the third frame's time
        {"0.051 down 0.5 0.5", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        Played p(r.script, 6);
        EXPECT_EQ(p.Downs(), std::vector<int>{r.frame});
        // The margin is needed because 0.0166667 is slightly more than 1 / 60.
        EXPECT_GE(p.frames[static_cast<size_t>(r.frame)].t + 1e-6, std::stod(r.script));
    }
}

TEST(InputScript, UpNeverLandsInTheFrameOfItsDown) {
    // The up and the key after it wait together, so file order holds.
    Played p("0 down 0.5 0.5\n0 up\n0 key R\n", 4);
    EXPECT_EQ(p.Downs(), std::vector<int>{0});
    EXPECT_EQ(p.Ups(), std::vector<int>{1});
    EXPECT_EQ(p.Where([](auto& f) { return f.keyDown; }), std::vector<int>{1});
    EXPECT_EQ(p.Where([](auto& f) { return f.keyUp; }), std::vector<int>{2});
    // Fractions scale by the screen size: 0.5 * 540 = 270 and 0.5 * 960 = 480.
    EXPECT_EQ(p.frames[0].position, Vec2(270, 480));
}

TEST(InputScript, TapAndKeyPressInOneFrameReleaseInTheNext) {
    Played p("0.1 tap 0.1 0.2\n0.1 key R\n0.2 tap 0.9 0.9\n0.2 tap 0.9 0.9\n", 20);
    // 0.1 s is frame 5 and 0.2 s is frame 11. The second tap at 0.2 s queues behind the first
    // one's release, so frame 12 holds both that release and the new press, and the last release
    // falls in frame 13.
    EXPECT_EQ(p.Downs(), (std::vector<int>{5, 11, 12}));
    EXPECT_EQ(p.Ups(), (std::vector<int>{6, 12, 13}));
    EXPECT_EQ(p.Where([](auto& f) { return f.keyDown; }), std::vector<int>{5});
    EXPECT_EQ(p.Where([](auto& f) { return f.keyUp; }), std::vector<int>{6});
    EXPECT_EQ(p.frames[5].position, Vec2(54, 192));
    EXPECT_TRUE(p.player->finished());
}

TEST(InputScript, DragMovesOncePerFrameAndEndsAtItsEndPoint) {
    // Progress counts from the frame of the press, not from the written time 0. Frame 0 starts at
    // 1 / 60 s, so frame 1 is one sixth of the way, 540 / 6 = 90 px; counting from 0 would already
    // put it at 180.
    Played p("0 drag 0 0.5 1 0.5 0.1\n", 10);
    EXPECT_EQ(p.Downs(), std::vector<int>{0});
    EXPECT_EQ(p.frames[0].position, Vec2(0, 480));
    // 0.1 s is six frames: one move in each, 90 px apart, the last on the end point, held throughout.
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(p.frames[k].held);
        EXPECT_NEAR(p.frames[k].position.x, 90.0f * static_cast<float>(k), 1e-3);
    }
    EXPECT_EQ(p.frames[6].position, Vec2(540, 480));
    // The release comes a frame after the last move, so the end point is seen while the button is
    // still held.
    EXPECT_EQ(p.Ups(), std::vector<int>{7});
    EXPECT_EQ(p.frames[7].position, Vec2(540, 480));
}

TEST(InputScript, ClickTapsTheResolvedElementOrStopsWithTheLine) {
    // The resolver holds this map by reference, so the map must outlive both players. Its
    // positions are already in pixels and reach the pointer unscaled.
    std::map<std::string, Vec2> elements{{"Play Button", {200, 300}}};
    const ClickResolver resolve = [&](const std::string& name) -> std::optional<Vec2> {
        auto it = elements.find(name);
        return it == elements.end() ? std::nullopt : std::optional<Vec2>(it->second);
    };
    Played ok("0 click Play Button\n", 3, resolve);
    EXPECT_EQ(ok.Downs(), std::vector<int>{0});
    EXPECT_EQ(ok.Ups(), std::vector<int>{1});
    EXPECT_EQ(ok.frames[0].position, Vec2(200, 300));
    EXPECT_FALSE(ok.player->error());

    Played missing("0 tap 0.5 0.5\n\n0.1 click Gone\n0.2 tap 0.5 0.5\n", 20, resolve);
    ASSERT_TRUE(missing.player->error());
    EXPECT_NE(missing.player->error()->find("input script:3: click 'Gone'"), std::string::npos)
        << *missing.player->error();
    // An error also ends the script, so a loop waiting for the player to finish does not hang.
    EXPECT_TRUE(missing.player->finished());
    EXPECT_EQ(missing.Downs(), std::vector<int>{0}); // nothing after the failed click plays
}

} // namespace
} // namespace sinkhole
