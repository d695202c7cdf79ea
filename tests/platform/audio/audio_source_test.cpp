/*
 * Tests what an audio source plays, for how long, and what it leaves in the run's event record.
 * Each test builds its own world with the sound module and three clips known only by name and
 * length, so playing is observed through isPlaying and the recorded lines. A line names the
 * object, the action and the clip, with "muted" added when the play was silent. Requests made by
 * calls are recorded, while a clip that ends by itself or is silenced by deactivation leaves no
 * line.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/run_event.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
// Created inside each test, and once per row in the table test, so that neither clips in progress
// nor recorded lines carry over.
struct AudioFixture {
    test::TestWorld t;
    // Members are initialised in the order of their declaration, so the world must stay above this
    // line, which installs the module into it.
    Audio& audio = InstallAudio(t.world);
    AudioFixture() {
        audio.AddClip({"Coin", 0.25f});
        audio.AddClip({"Grow", 0.5f});
        audio.AddClip({"Theme", 2.0f});
    }
    AudioSource& Source(const std::string& objectName, const std::string& clip = {}) {
        auto& s = t.world.CreateObject(objectName).AddComponent<AudioSource>();
        s.clip = clip;
        return s;
    }
    std::vector<std::string> Sounds() const { return t.Sounds(); }
};
using Lines = std::vector<std::string>;

} // namespace

TEST(AudioSource, ANewPlayReplacesTheClipAndEachPlayAndStopIsRecordedWithTheObjectName) {
    AudioFixture f;
    AudioSource& player = f.Source("Player", "Coin");
    AudioSource& prop = f.Source("Prop", "Grow");
    player.Play();
    prop.Play(); // another source plays at the same time
    // Coin is still playing at this point. The next Play replaces it, and the expected record has
    // no stop line for Coin: a replaced clip is not a stop request.
    player.SetClip("Grow");
    player.Play();
    EXPECT_EQ(player.clipId(), f.audio.FindClip("Grow"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(prop.isPlaying());
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(prop.isPlaying());
    EXPECT_EQ(f.Sounds(),
              (Lines{"Player play Coin", "Prop play Grow", "Player play Grow", "Player stop Grow"}));
    // Exactly the documented fields on an audible play.
    const RunEvent first = f.t.events.OfType("sound").front();
    EXPECT_EQ(first.fields.size(), 3u);
}

TEST(AudioSource, AClipRunsOnRealTimeAndEndsAfterItsLengthUnlessLooping) {
    struct Case {
        const char* what;
        bool loop;
        float timeScale;
        double seconds;
        bool playing;
    };
    // Grow lasts 0.5 s, so 0.4 and 0.6 lie on either side of its end, and 3 s are six rounds of
    // the loop. Game time would give other answers: after 0.6 s it has advanced 0 at scale 0 and
    // 0.3 at scale 0.5, and the clip would still be playing.
    const Case cases[] = {
        {"before the end", false, 1, 0.4, true},
        {"after the end", false, 1, 0.6, false},
        {"time scale 0 does not hold a clip", false, 0, 0.6, false},
        {"half time scale does not stretch it", false, 0.5f, 0.6, false},
        {"a loop goes on", true, 1, 3.0, true},
    };
    for (const Case& c : cases) {
        AudioFixture f;
        AudioSource& s = f.Source("Prop", "Grow"); // 0.5 s
        s.loop = c.loop;
        f.t.world.time.timeScale = c.timeScale;
        f.t.Frames(1);
        s.Play();
        f.t.RunFor(c.seconds);
        EXPECT_EQ(s.isPlaying(), c.playing) << c.what;
    }
}

TEST(AudioSource, MutedPlaysAreStillRecordedAndMarked) {
    AudioFixture f;
    AudioSource& music = f.Source("Music", "Theme");
    music.music = true;
    AudioSource& effect = f.Source("Enemy", "Coin");
    AudioSource& silent = f.Source("Player", "Coin");
    silent.mute = true;
    // There are two separate ways to be silent: the mute flag of one source and the mute of a
    // whole category. The music flag puts a source into the Music category; the others count as
    // effects.
    f.audio.SetMuted(SoundCategory::Music, true);
    music.Play();
    effect.Play();
    silent.Play();
    EXPECT_TRUE(music.isPlaying());
    f.audio.SetMuted(SoundCategory::Music, false);
    f.audio.SetMuted(SoundCategory::Effects, true);
    // Muting is looked at for each play: the same two sources now swap their marks, while their
    // earlier lines stay as they were.
    music.Play();
    effect.Play();
    EXPECT_EQ(f.Sounds(), (Lines{"Music play Theme muted", "Enemy play Coin", "Player play Coin muted",
                                 "Music play Theme", "Enemy play Coin muted"}));
}

TEST(AudioSource, PlaysThatCannotHappenPlayNothingAndUnknownClipsAreLogged) {
    AudioFixture f;
    AudioSource& none = f.Source("Player");
    none.Play(); // no clip: silently nothing, as a missing clip is
    AudioSource& unknown = f.Source("Prop", "Nope");
    unknown.Play();
    AudioSource& off = f.Source("Enemy", "Coin");
    // A disabled source does not play even with a valid clip, and unlike the source without a clip
    // it leaves a message in the log.
    off.SetEnabled(false);
    off.Play();
    EXPECT_TRUE(f.Sounds().empty());
    EXPECT_FALSE(unknown.isPlaying());
    EXPECT_FALSE(off.isPlaying());
    EXPECT_EQ((*f.t.log).CountContaining("no clip named 'Nope'"), 1u);
    EXPECT_EQ((*f.t.log).CountContaining("disabled"), 1u);

    test::TestWorld bare; // no sound module installed
    auto& lonely = bare.world.CreateObject("Player").AddComponent<AudioSource>();
    lonely.clip = "Coin";
    lonely.Play();
    lonely.Play();
    EXPECT_FALSE(lonely.isPlaying());
    EXPECT_EQ((*bare.log).CountContaining("InstallAudio"), 1u); // warned once, not per play
}

TEST(AudioSource, ActivationPlaysOnAwakeAndDeactivationSilencesWithoutAStopRequest) {
    AudioFixture f;
    GameObject& obj = f.t.world.CreateObject("Music");
    // The object is inactive before the component is added, so the clip and playOnAwake are set
    // before the first activation, which is what starts the sound.
    obj.SetActive(false);
    auto& s = obj.AddComponent<AudioSource>();
    s.clip = "Theme";
    s.loop = true;
    s.playOnAwake = true;
    EXPECT_TRUE(f.Sounds().empty());
    obj.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    obj.SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    obj.SetActive(true);
    // The second activation plays again, so playOnAwake is not limited to the first one. No stop
    // line stands between the two plays, although the sound did end.
    EXPECT_EQ(f.Sounds(), (Lines{"Music play Theme", "Music play Theme"}));
}

TEST(AudioSource, StopIsRecordedEvenWhenNothingPlays) {
    AudioFixture f;
    AudioSource& music = f.Source("Music", "Theme");
    // Nothing has played yet, but the request is recorded with the clip that is set.
    music.Stop();
    music.Play();
    // Theme lasts 2 s, so it is over by now and the second Stop also finds nothing playing.
    f.t.RunFor(2.5); // the clip ended on its own: no event for that
    music.Stop();
    EXPECT_EQ(f.Sounds(), (Lines{"Music stop Theme", "Music play Theme", "Music stop Theme"}));
}
