// Levels that reload as their files are edited: a headless run (the window runs the same code) whose
// level file is rewritten between frames.
#include <gtest/gtest.h>

#include <sstream>

#include "app_fixture.h"
#include "platform/store/store.h"
#include "platform/track/track.h"
#include "player/player_movement.h"

using namespace sinkhole;
using namespace sinkhole::app;
using sinkhole::test::TempFolder;

namespace {

// The fixture's track as it stands in the scene file, 100 long. SetUp checks that it is there,
// because the edits below hand the result of find straight to replace, which throws when given
// npos.
constexpr const char* kTrackLine = R"("points": [[0, 0, 0], [0, 0, 50], [0, 0, 100]])";

class ContentReload : public ::testing::Test {
protected:
    // Works on a copy of the fixture, so the edits never touch the shared one. The script taps at
    // 0.5 s and the run is stepped to 1.5 s, so each test begins with about a second of running
    // behind the runner.
    void SetUp() override {
        test::CopyFixture("run", tmp / "levels");
        original = tmp.Read("levels/scenes/saw.json");
        ASSERT_NE(original.find(kTrackLine), std::string::npos) << "the fixture's track changed";
        tmp.Write("start.txt", "0.5 tap 0.5 0.3\n"); // starts the round: the runner sets off
        RunOptions o = test::RunIn(tmp / "levels", tmp / "data");
        o.scene = 1;
        o.watch = true;
        o.input = tmp / "start.txt";
        auto started = app::Run::Start(o, err);
        ASSERT_TRUE(started) << err.str();
        run = std::move(started).value();
        StepFor(1.5);
    }

    void StepFor(double seconds) {
        // Unscaled time, so the wait does not depend on the game's time scale.
        const double until = run->world().time.unscaledTime + seconds;
        while (run->world().time.unscaledTime < until)
            ASSERT_TRUE(run->Step());
    }

    /// The scene file with a straight track from z = 0 to `end` instead of to 100.
    void WriteTrackEnd(const std::string& end) {
        // Edits the original text, not the file on disk, so edits do not pile up and a broken file
        // can be mended. An `end` of "140" gives the last point [0, 0, 140].
        std::string text = original;
        text.replace(text.find(kTrackLine), std::string(kTrackLine).size(),
                     R"("points": [[0, 0, 0], [0, 0, )" + end + "]]");
        tmp.Write("levels/scenes/saw.json", text);
    }

    static TrackFollower& Runner() { return *PlayerMovement::Instance->sf; }

    TempFolder tmp{"reload"};
    std::string original;
    std::ostringstream err;
    // Declared last and so destroyed first: the run reports reloads to `err` and reads the folder
    // in `tmp`, which must both outlive it.
    std::unique_ptr<app::Run> run;
};

TEST_F(ContentReload, AnEditedLevelReloadsWithTheNewValueAndTheRunnerWhereItWas) {
    const float ranTo = Runner().distance;
    // Well away from 0, so that finding the same distance after the reload cannot be mistaken for
    // a fresh start.
    ASSERT_GT(ranTo, 5.0f);
    EXPECT_FALSE(run->ReloadIfContentChanged()) << "nothing changed yet";

    WriteTrackEnd("140");
    EXPECT_TRUE(run->ReloadIfContentChanged()) << err.str();
    EXPECT_EQ(run->world().activeSceneIndex(), 1);
    ASSERT_TRUE(run->Step());
    EXPECT_FLOAT_EQ(Runner().track->length(), 140.0f);
    // Equal even after a step, since a reloaded level does not move its runner before a tap.
    EXPECT_FLOAT_EQ(Runner().distance, ranTo) << "the new level waits for a tap where the old one was";
    EXPECT_NE(err.str().find("content reloaded: scene 1"), std::string::npos) << err.str();
    EXPECT_FALSE(run->contentError());
}

TEST_F(ContentReload, ATrackCutShorterThanTheRunnersPlaceStartsTheLevelAfresh) {
    // Shorter than the runner's distance, which is past 5 after the same SetUp, so the old place
    // does not exist on the new track.
    WriteTrackEnd("4");
    ASSERT_TRUE(run->ReloadIfContentChanged()) << err.str();
    ASSERT_TRUE(run->Step());
    EXPECT_FLOAT_EQ(Runner().distance, 0.0f);
}

TEST_F(ContentReload, ABrokenWriteKeepsTheRunningLevelAndNamesThePlaceUntilMended) {
    const float ranTo = Runner().distance;
    const int loads = run->world().sceneLoads();
    struct Case {
        const char* what;
        std::string text;
        std::string place; // FILE:PLACE of the message
    } cases[] = {
        {"cut short", original.substr(0, original.size() / 2), "scenes/saw.json:line "},
        {"a field of the wrong type",
         std::string(original).replace(original.find(kTrackLine), std::string(kTrackLine).size(),
                                       R"("points": 7)"),
         "scenes/saw.json:objects[4](Track).components.Track.points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so a message left by the case before cannot satisfy the search
        // below.
        err.str("");
        tmp.Write("levels/scenes/saw.json", c.text);
        EXPECT_FALSE(run->ReloadIfContentChanged());
        // ReloadIfContentChanged also returns false when nothing changed; the error is what shows
        // that the write was seen and refused.
        ASSERT_TRUE(run->contentError());
        EXPECT_EQ(run->contentError()->rfind(c.place, 0), 0u) << *run->contentError();
        EXPECT_NE(err.str().find(c.place), std::string::npos) << "told on standard error: " << err.str();
        // The old level runs on: same scene, same track, the runner going on from where it was.
        StepFor(0.5);
        EXPECT_EQ(run->world().sceneLoads(), loads);
        EXPECT_FLOAT_EQ(Runner().track->length(), 100.0f);
        EXPECT_GT(Runner().distance, ranTo);
        // Told once, not at every look.
        const std::string told = err.str();
        EXPECT_FALSE(run->ReloadIfContentChanged());
        EXPECT_EQ(err.str(), told);
    }
    WriteTrackEnd("120");
    EXPECT_TRUE(run->ReloadIfContentChanged()) << err.str();
    EXPECT_FALSE(run->contentError());
    ASSERT_TRUE(run->Step());
    EXPECT_FLOAT_EQ(Runner().track->length(), 120.0f);
}

TEST_F(ContentReload, ReloadingKeepsTheStoreAndLeavesNoFault) {
    run->session().store()->SetFloat("Coins", 77);
    // Reloads with no edit made, unlike ReloadIfContentChanged, which would return false here.
    ASSERT_TRUE(run->ReloadContent()) << err.str();
    StepFor(0.5);
    EXPECT_EQ(run->session().store()->GetFloat("Coins"), 77.0f);
    EXPECT_EQ(run->world().faultCount(), 0);
}

} // namespace
