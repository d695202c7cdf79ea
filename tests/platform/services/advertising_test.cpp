/*
 * Checks how an advert stops and restarts game time through the world's timeScale, and which "ad"
 * run events each request leaves behind. The fixture installs the manager in a test world; the
 * tests request adverts, run frames, close the card and compare the actions in order. The delay
 * before closing and the interval between adverts count real seconds, so running frames moves them
 * on even while game time stands still.
 */
#include <gtest/gtest.h>

#include "platform/core/run_event.h"
#include "platform/core/world.h"
#include "platform/services/services.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

using test::TestWorld;

struct AdvertFixture : ::testing::Test {
    // May be called again on the same world, as the table test does; use the manager returned
    // last.
    AdvertisingManager& Install(AdvertSettings adverts) {
        Settings settings;
        settings.adverts = adverts;
        return InstallAdvertising(tw.world, settings);
    }
    // An event with an outcome becomes "action:outcome", such as "request:shown"; one without
    // stays bare, such as "closed".
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const RunEvent& e : tw.events.OfType("ad")) {
            out.push_back(e.fields["action"]);
            if (e.fields.contains("outcome")) out.back() += ":" + e.fields["outcome"].get<std::string>();
        }
        return out;
    }
    TestWorld tw;
};

using Advertising = AdvertFixture;

TEST_F(Advertising, WithoutAnAdvertToShowARequestSetsTimeScaleOne) {
    struct Case {
        const char* what;
        AdvertSettings adverts;
        const char* outcome;
    };
    // The values are the main switch, the shortest interval in seconds and the house card.
    const Case cases[] = {
        {"adverts switched off, house card on", {false, 30, true}, "request:off"},
        {"on, but the desktop has no advert but the house card", {true, 30, false}, "request:none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run in one world, so the events of the first would show up in the second.
        tw.events.events.clear();
        AdvertisingManager& ads = Install(c.adverts);
        // Starting from 0.5 shows that a request without an advert sets the scale to 1 and does
        // not keep what it found.
        tw.world.time.timeScale = 0.5f; // a slowed-down finale
        ads.ShowInterstitial();
        EXPECT_EQ(tw.world.time.timeScale, 1);
        EXPECT_FALSE(ads.showing());
        EXPECT_EQ(Actions(), std::vector<std::string>{c.outcome});
    }
}

TEST_F(Advertising, HouseCardFreezesGameTimeUntilClosedAfterTwoRealSeconds) {
    AdvertisingManager& ads = Install({true, 30, true});
    // Game code that sets normal speed in every frame (a new level's round controller does on its first).
    tw.world.AddHook(Stage::Tweens, [&] { tw.world.time.timeScale = 1; });

    tw.Frames(1);
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.showing());
    EXPECT_EQ(tw.world.time.timeScale, 0);
    const double gameTime = tw.world.time.time;

    tw.RunFor(1.9);
    EXPECT_EQ(tw.world.time.time, gameTime) << "game time moved while the advert showed";
    // The hook has set the scale to 1 in each of these frames, so a 0 here means that the manager
    // puts the freeze back every frame.
    EXPECT_EQ(tw.world.time.timeScale, 0);
    EXPECT_FALSE(ads.closable());
    // 2 seconds less the 1.9 that have run; the tolerance allows for whole frames.
    EXPECT_NEAR(ads.secondsUntilClosable(), 0.1, 0.02);
    EXPECT_FALSE(ads.Close());
    EXPECT_TRUE(ads.HandleTap()) << "a tap on the card is the card's even before it can close";
    EXPECT_TRUE(ads.showing());

    tw.RunFor(0.1);
    EXPECT_TRUE(ads.closable());
    EXPECT_TRUE(ads.HandleTap());
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(tw.world.time.timeScale, 1);
    EXPECT_FALSE(ads.HandleTap()) << "with no card the tap belongs to the game";

    tw.Frames(1);
    EXPECT_GT(tw.world.time.time, gameTime);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"request:shown", "shown", "closed"}));
}

TEST_F(Advertising, AtMostOneAdvertPerInterval) {
    AdvertisingManager& ads = Install({true, 10, true});
    ads.ShowInterstitial();
    ads.ShowInterstitial(); // while it shows: nothing new, still frozen
    EXPECT_EQ(tw.world.time.timeScale, 0);
    tw.RunFor(2);
    ASSERT_TRUE(ads.Close());

    // The interval runs from the showing, not the closing: 2 + 7.9 is still under 10, and the next
    // 0.1 reaches it.
    tw.RunFor(7.9); // 9.9 s after the first was shown
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.showing());
    // A request refused for the interval leaves the game at normal speed, just as one with no
    // advert does.
    EXPECT_EQ(tw.world.time.timeScale, 1);

    tw.RunFor(0.1);
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.showing());
    EXPECT_EQ(Actions(), (std::vector<std::string>{"request:shown", "shown", "request:showing", "closed",
                                                   "request:interval", "request:shown", "shown"}));
}

TEST_F(Advertising, SwitchingOffKeepsTheCardShowingButStopsNewOnes) {
    // An interval of 0 rules out waiting as the reason for the later refusal, which leaves the
    // switch.
    AdvertisingManager& ads = Install({true, 0, true});
    ads.ShowInterstitial();
    ads.Configure({false, 0, true});
    tw.RunFor(2);
    // The card was already up when adverts were switched off, so the game stays frozen until it is
    // closed.
    EXPECT_EQ(tw.world.time.timeScale, 0);
    ASSERT_TRUE(ads.Close());
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(Actions().back(), "request:off");
}

} // namespace
} // namespace sinkhole
