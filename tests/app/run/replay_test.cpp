// Replays: the file format, a recorded session played back into the same game, and the refusal of
// a replay recorded on other content.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/run/replay.h"
#include "app_fixture.h"
#include "platform/store/store.h"

using namespace sinkhole;
using namespace sinkhole::app;
using sinkhole::test::TempFolder;

namespace {

const std::string kHeader = "sinkhole-replay 1\nseed 3\nscene 1\nsize 540 960\ncontent 0123456789abcdef\n";

TEST(ReplayFile, ReadsTheHeaderAndWhatEachFrameConsumed) {
    // The "#" inside the quoted value must survive, though a line that starts with "#" is a
    // comment. The key name holds a space, so it runs on to the end of its line.
    const Result<Replay> p = ParseReplay(kHeader + "store \"Coins\" float 12.5\n"
                                                   "store \"Name\" string \"a # b\"\n"
                                                   "house-advert on\n"
                                                   "begin\n"
                                                   "screen 600 800\n"
                                                   "frame 1 0.016\n"
                                                   "press 0 270 480.5\n"
                                                   "key-down Left Shift\n"
                                                   "advert\n"
                                                   "sound off\n"
                                                   "frame 2 0\n"
                                                   "advert during\n"
                                                   "release 0\n");
    ASSERT_TRUE(p) << p.error();
    const Replay& r = *p;
    EXPECT_EQ(r.seed, 3u);
    EXPECT_EQ(r.scene, 1);
    EXPECT_TRUE(r.adverts.houseInterstitial);
    ASSERT_EQ(r.store.size(), 2u);
    EXPECT_EQ(r.store[0].floatValue, 12.5f);
    EXPECT_EQ(r.store[1].stringValue, "a # b");
    ASSERT_EQ(r.frames.size(), 2u);
    // Lines before a frame line happen between frames; lines after it inside the frame.
    ASSERT_EQ(r.frames[0].before.size(), 1u);
    EXPECT_EQ(r.frames[0].before[0].kind, ReplayAction::Kind::Screen);
    ASSERT_EQ(r.frames[0].during.size(), 2u);
    // The press gives coordinates, so the event carries a position; the bare release in frame 2
    // does not.
    EXPECT_EQ(r.frames[0].during[0].input,
              (InputEvent{InputEvent::Kind::PointerDown, 0, {270, 480.5f}, true}));
    EXPECT_EQ(r.frames[0].during[1].input.code, KeyIdOf("Left Shift").value);
    // The plain advert and sound lines come after frame 1's input but belong to frame 2, as things
    // done between the two frames.
    ASSERT_EQ(r.frames[1].before.size(), 2u);
    EXPECT_EQ(r.frames[1].before[0].kind, ReplayAction::Kind::Advert);
    EXPECT_EQ(r.frames[1].before[1].kind, ReplayAction::Kind::Sound);
    EXPECT_EQ(r.frames[1].seconds, 0.0f);
    ASSERT_EQ(r.frames[1].during.size(), 2u);
    // The word "during" is what keeps this advert inside frame 2; without it the line would count
    // as coming after the frame.
    EXPECT_EQ(r.frames[1].during[0].kind, ReplayAction::Kind::Advert);
    EXPECT_FALSE(r.frames[1].during[1].input.hasPosition);
}

TEST(ReplayFile, AMalformedLineIsNamedWithItsNumber) {
    struct Case {
        std::string text;
        std::string expected; // part of the message
    } cases[] = {
        {"sinkhole-replay 2\n", "replay:1: this replay format version is not known"},
        {"# only a comment\n", "replay:1: empty"},
        {kHeader, "no 'begin' line"},
        {"sinkhole-replay 1\nseed 1\nbegin\n", "replay:3: the header has no 'content' line"},
        {kHeader + "speed 3\n", "replay:6: unknown header line 'speed'"},
        {kHeader + "begin\nframe 2 0.1\n", "replay:7: expected frame 1, got 2"},
        {kHeader + "begin\nframe 1 -0.1\n", "replay:7: a frame's seconds cannot be negative"},
        {kHeader + "begin\npress 0 1 1\n", "replay:7: an input event before the first frame line"},
        {kHeader + "begin\nframe 1 0.1\npress 3 1 1\n", "replay:8: expected a button (0, 1 or 2), got 3"},
        {kHeader + "begin\nframe 1 0.1\nmove 1\n", "replay:8: expected y in pixels"},
        {kHeader + "begin\nframe 1 0.1\nkey-down Spacebar\n", "replay:8: expected an SDL key name"},
        {kHeader + "begin\nframe 1 0.1\nscreen 5 5\nmove 1 1\n",
         "replay:9: an input event after a line that"},
        {kHeader + "store \"Coins\" double 1\n", "replay:6: expected the type int, float or string"},
        {kHeader + "store \"Name\" string \"open\n", "replay:6: a quoted string does not end"},
        {kHeader + "begin\nframe 1 0.1\njump\n", "replay:8: unknown line 'jump'"},
    };
    for (const Case& c : cases) {
        const Result<Replay> p = ParseReplay(c.text);
        ASSERT_FALSE(p) << c.text;
        EXPECT_NE(p.error().find(c.expected), std::string::npos) << p.error() << "\nexpected: " << c.expected;
    }
}

TEST(ReplayFile, IsReadInPiecesAndRefusedPastItsLimitWithItsSize) {
    TempFolder tmp("replay-file");
    // Lines cross the pieces the file is read in: it reads as its text parses.
    std::string text = kHeader + "begin\n";
    // The number is also the decimals of the seconds: frame 12 lasts 0.012 and frame 5000 lasts
    // 0.05000. Line lengths vary with it, so the ends of the pieces fall at different points
    // within lines.
    for (int frame = 1; frame <= 5000; ++frame)
        text += "frame " + std::to_string(frame) + " 0.0" + std::to_string(frame) + "\nmove 1 2\n";
    tmp.Write("long.replay", text);
    const Result<Replay> loaded = LoadReplay(tmp / "long.replay");
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_EQ(loaded->frames.size(), 5000u);
    // The last frame's seconds and its one move show that the tail of the file was neither lost
    // nor cut.
    EXPECT_EQ(loaded->frames.back().seconds, 0.05f);
    EXPECT_EQ(loaded->frames.back().during.size(), 1u);

    tmp.Write("huge.replay", text);
    // One byte over the limit is enough to be refused, and the message rounds the size up: 64 MB
    // and a byte is told as 65 MB.
    std::filesystem::resize_file(tmp / "huge.replay", kMaxReplayBytes + 1); // sparse: no disk needed
    struct Case {
        std::filesystem::path file;
        std::string expected;
    } cases[] = {
        {tmp / "huge.replay", "replay '" + (tmp / "huge.replay").string() + "' is 65 MB; "},
        // What its size does not tell is counted as it is read.
        {"/dev/zero", "replay '/dev/zero' holds more than 64 MB; "},
    };
    // /dev/zero has no end, so this case finishes only because the reader stops by its own count.
    for (const Case& c : cases) {
        const Result<Replay> refused = LoadReplay(c.file);
        ASSERT_FALSE(refused) << c.file;
        EXPECT_EQ(refused.error().rfind(c.expected, 0), 0u) << refused.error();
        EXPECT_NE(refused.error().find("may be at most 64 MB"), std::string::npos) << refused.error();
    }
}

TEST(ReplayFile, OptionsThatCannotGoTogetherAreRefused) {
    RunOptions replay;
    replay.replay = "r.txt";
    RunOptions record;
    record.record = "r.txt";
    RunOptions watch;
    watch.watch = true;
    RunOptions force;
    force.force = true;
    RunOptions replayWithBot = replay;
    replayWithBot.autopilot = "collect";
    RunOptions recordAndWatch = record;
    recordAndWatch.watch = true;
    struct Case {
        // A reference, so the option sets above must outlive the table.
        const RunOptions& options;
        const char* command;
        // Recording and watching each go with "play" alone but not together. A replay goes with
        // "run" and "play" but not with "shot" or an autopilot, and `force` is refused without a
        // replay.
        bool refused;
    } cases[] = {
        {record, "play", false},        {record, "run", true},  {replay, "run", false},
        {replay, "play", false},        {replay, "shot", true}, {watch, "play", false},
        {watch, "run", true},           {force, "run", true},   {replayWithBot, "run", true},
        {recordAndWatch, "play", true},
    };
    for (const Case& c : cases) {
        const Result<Done> checked = CheckReplayOptions(c.options, c.command);
        EXPECT_EQ(!checked, c.refused) << c.command << ": " << (checked ? "accepted" : checked.error());
    }
}

// Sessions with uneven frames, coins in the store and a house advert after each restart (the score
// probe and the lose panel's button are bound to the round controller's Restart here), recorded and
// played back in a data folder whose store says otherwise. The advert is tapped away either between
// frames, as the window does, or inside the input stage, as the autopilot does.
class ReplayRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyFixture("run", tmp / "levels");
        std::string saw = tmp.Read("levels/scenes/saw.json");
        // Everything from the first key up to the second is replaced, so ScoreProbe has to stand
        // before CoinsProbe in the fixture: `to - from` is unsigned and would wrap round to a huge
        // length.
        const size_t from = saw.find("\"ScoreProbe\""), to = saw.find("\"CoinsProbe\"");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << "the fixture's probes changed";
        const std::string restart =
            R"({ "components": { "Button": { "onClick": [ { "target": "round", "component": "HoleManager", )"
            R"("method": "Restart" } ] } } })";
        saw.replace(from, to - from,
                    "\"ScoreProbe\": " + restart + ", \"Lose_Panel/RetryButton\": " + restart + ",\n");
        // A saw across the whole road: the autopilot cannot steer clear of it, loses, and retries.
        const std::string sawPlacement = R"({ "prefab": "prefabs/saw.json", "position": [0, 0, 30] })";
        ASSERT_NE(saw.find(sawPlacement), std::string::npos) << "the fixture's saw moved";
        saw.replace(saw.find(sawPlacement), sawPlacement.size(),
                    R"({ "prefab": "prefabs/saw.json", "position": [0, 0, 30], "scale": [12, 1, 1] })");
        tmp.Write("levels/scenes/saw.json", saw);
        // Written for the recording folder only. The playing folder gets no advert settings, so
        // the adverts in the replayed game have to come from what the replay file carries.
        tmp.Write("rec/settings.json", R"({"adverts": {"house_interstitial": true, "interval_seconds": 0}})");
        // The two stores differ on purpose: 500 coins where the session is recorded, and a Level
        // but no Coins where it is played. A replay that read its own folder's store would not
        // report 500 coins.
        Store::Open(DefaultStoreFile(tmp / "rec"))->store->SetFloat("Coins", 500);
        Store::Open(DefaultStoreFile(tmp / "play"))->store->SetInt("Level", 4);
    }

    /// Records a session; `bot`: the autopilot plays and taps the adverts away, else a script plays
    /// and the adverts are tapped away between frames.
    void Record(bool bot) {
        // In the script the first tap starts the round, and each click on ScoreProbe restarts it,
        // which brings up an advert. The tap at 5.5 s starts the round again before the second
        // restart.
        tmp.Write("script.txt", bot ? "# the autopilot plays alone\n"
                                    : "0.5 tap 0.5 0.3\n1 drag 0.5 0.3 0.2 0.3 0.5\n2 click ScoreProbe\n"
                                      "5.5 tap 0.5 0.3\n6 click ScoreProbe\n");
        RunOptions o = test::RunIn(tmp / "levels", tmp / "rec");
        o.scene = 1;
        o.input = tmp / "script.txt";
        if (bot) o.autopilot = "collect";
        o.seconds = bot ? 12 : 10;
        o.record = tmp / "session.replay";
        o.events = tmp / "recorded.jsonl";
        o.report = tmp / "recorded.json";
        std::ostringstream err;
        auto started = app::Run::Start(o, err);
        ASSERT_TRUE(started) << err.str();
        const std::unique_ptr<app::Run> run = std::move(started).value();
        // Frame lengths cycle through 9, 13, 17, 21 and 25 ms, so a replay that stepped evenly
        // instead of using the recorded seconds would drift from the recording. The advert is
        // tapped after Step returns, which is between frames; with the autopilot this is skipped,
        // so that its own tap is the one recorded.
        for (int i = 0; run->Step(0.009f + 0.004f * static_cast<float>(i % 5)); ++i)
            if (AdvertisingManager* ads = run->world().Find<AdvertisingManager>();
                !bot && ads && ads->closable())
                ads->HandleTap();
        ASSERT_EQ(run->Finish(err), 0) << err.str();
    }

    // Sets no scene, script or autopilot, since the replay supplies the scene and the input. The
    // output files have fixed names, so a second call writes to the same ones. Returns the exit
    // code.
    int PlayReplay(const std::filesystem::path& levels, bool force = false) {
        RunOptions o = test::RunIn(levels, tmp / "play");
        o.replay = tmp / "session.replay";
        o.force = force;
        o.events = tmp / "replayed.jsonl";
        o.report = tmp / "replayed.json";
        return test::PlayToEnd(o);
    }

    void ExpectTheSameGame() {
        ASSERT_EQ(PlayReplay(tmp / "levels"), 0);
        const std::vector<std::string> recorded = test::Lines(tmp / "recorded.jsonl");
        EXPECT_EQ(test::Lines(tmp / "replayed.jsonl"), recorded);
        EXPECT_EQ(test::ReportOf(tmp / "replayed.json"), test::ReportOf(tmp / "recorded.json"));
        // Two reports could agree and both be wrong, so the coins are also held against the amount
        // put in the store before recording.
        EXPECT_EQ(test::ReportOf(tmp / "replayed.json")["coins"], 500.0);
        const std::string all = tmp.Read("recorded.jsonl");
        // Without an advert in the session, equal events would say nothing about replaying one.
        EXPECT_NE(all.find(R"("action":"closed")"), std::string::npos) << "an advert was tapped away";
        // The data folder's own store was not the replay's, and is left as it was.
        EXPECT_EQ(Store::Open(DefaultStoreFile(tmp / "play"))->store->GetInt("Level"), 4);
        EXPECT_FALSE(Store::Open(DefaultStoreFile(tmp / "play"))->store->HasKey("Coins"));
    }

    TempFolder tmp{"replay"};
};

TEST_F(ReplayRoundTrip, APlayersSessionGivesTheSameEventsReportAndStore) {
    Record(/*bot=*/false);
    ExpectTheSameGame();
    const std::string file = tmp.Read("session.replay");
    // The advert line directly followed by a frame line pins the tap to the gap between two
    // frames.
    EXPECT_NE(file.find("\nadvert\nframe "), std::string::npos) << "tapped away between frames";
    EXPECT_NE(file.find("\npress 0 "), std::string::npos);
}

TEST_F(ReplayRoundTrip, TheAutopilotsSessionGivesTheSameEventsReportAndStore) {
    Record(/*bot=*/true);
    ExpectTheSameGame();
    EXPECT_NE(tmp.Read("session.replay").find("\nadvert during\n"), std::string::npos)
        << "tapped away in the input stage";
}

TEST_F(ReplayRoundTrip, OfAChangedLevelIsRefusedUnlessForced) {
    Record(/*bot=*/false);
    // A comment after the scene changes the file's text but not the level, so the content no
    // longer matches while a forced replay can still play to its end.
    tmp.Write("levels/scenes/saw.json", tmp.Read("levels/scenes/saw.json") + "\n// an edit\n");
    // Started here and not through PlayReplay, because the test needs the error code and the
    // message of a run that never begins.
    RunOptions o = test::RunIn(tmp / "levels", tmp / "play");
    o.replay = tmp / "session.replay";
    o.report = tmp / "refused.json";
    std::ostringstream err;
    const auto started = app::Run::Start(o, err);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), kExitBadInput);
    EXPECT_NE(err.str().find("was recorded on other content"), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(tmp / "refused.json")) << "the report is written on exit 2 too";

    // The same edited level as above, so `force` is the only thing that lets it through.
    EXPECT_EQ(PlayReplay(tmp / "levels", /*force=*/true), 0);
}

} // namespace
