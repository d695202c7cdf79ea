/*
 * Checks which source plays which clip by comparing the recorded sound lines, each made of the
 * source's name, the action and the clip. Effects go through PlaySound by channel name, while the
 * music reacts to the round-start and finish-line events. Channels are tied to the order of the
 * sources and the last source is the music, so the source lists passed to Sound decide what a test
 * exercises.
 */
#include <gtest/gtest.h>

#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "platform/audio/audio.h"
#include "presentation/audio_manager.h"
#include "support/sound_component.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {

// The world is declared first because the audio service is installed into it. The manager pointer
// refers to a component living in that world and is valid no longer than it.
struct Sound {
    test::TestWorld t;
    Audio& audio = InstallAudio(t.world);
    AudioManager* manager = nullptr;

    /// Sources named after the shipped prefab's objects; the last one carries the music clip.
    explicit Sound(const std::vector<std::string>& sources = {"Player", "Prop", "Enemy", "Music"}) {
        for (const char* clip : {"Coin", "Grow", "Roar", "Theme"})
            audio.AddClip({clip, 5.0f});
        // The clips are registered before the sound component is built, and one frame runs before
        // a test plays anything.
        manager = &test::MakeSoundComponent(t.world, sources, "Theme");
        t.Frames(1);
    }
    std::vector<std::string> Sounds() const { return t.Sounds(); }
};
using Lines = std::vector<std::string>;

// A name that matches no channel, or a clip without a name, is a silent no-op: nothing is played
// and nothing about an AudioSource is logged.
TEST(AudioManager, PlaysOnTheChannelOfTheExactName) {
    struct Case {
        const char* type;
        const char* clip;
        Lines expected;
    };
    const Case cases[] = {
        {"Player", "Coin", {"Player play Coin"}},
        {"Prop", "Grow", {"Prop play Grow"}},
        {"Enemy", "Roar", {"Enemy play Roar"}},
        {"player", "Coin", {}}, // case-sensitive
        {"Music", "Coin", {}},  // the music is no channel
        {"", "Coin", {}},
        {"Player", "", {}}, // no clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.clip);
        // Each row gets its own world, so the recorded lines hold just the result of its single
        // call.
        Sound s;
        s.manager->PlaySound(c.type, SoundClip{c.clip});
        EXPECT_EQ(s.Sounds(), c.expected);
        EXPECT_FALSE(s.t.log->Contains("AudioSource")) << "nothing to complain about";
    }
}

TEST(AudioManager, ChannelsPlayTogetherAndANewClipCutsOffTheOld) {
    Sound s;
    s.manager->PlaySound("Player", SoundClip{"Coin"});
    s.manager->PlaySound("Enemy", SoundClip{"Roar"});
    s.manager->PlaySound("Player", SoundClip{"Grow"});
    EXPECT_EQ(s.Sounds(), (Lines{"Player play Coin", "Enemy play Roar", "Player play Grow"}));
    // A source holds one clip at a time, so the second "Player" sound replaces "Coin". The
    // replacement adds no stop line to the record.
    EXPECT_EQ(s.manager->AudioSources[0]->clip, "Grow");
    EXPECT_TRUE(s.manager->AudioSources[2]->isPlaying()) << "the other channel plays on";
}

TEST(AudioManager, MusicRunsFromTheRoundStartToTheFinishLine) {
    Sound s;
    s.t.Frames(5);
    EXPECT_EQ(s.Sounds(), Lines{}) << "no music before the tap";
    HoleManager::OnROundStart.Raise();
    FinishLine::OnFInishLineCrossed.Raise();
    // The finish line stops the music only; effects can still be played after it.
    s.manager->PlaySound("Prop", SoundClip{"Grow"});
    EXPECT_EQ(s.Sounds(), (Lines{"Music play Theme", "Music stop Theme", "Prop play Grow"}));

    s.manager->SetEnabled(false);
    HoleManager::OnROundStart.Raise();
    // The count stays at the three lines from before, so the second round start did not restart
    // the music.
    EXPECT_EQ(s.Sounds().size(), 3u) << "a disabled sound component hears no events";
}

// The music is taken by position, not by name: with three sources the last one is "Enemy", so it
// plays the theme at the round start. Adding or removing a source therefore moves the music.
TEST(AudioManager, WithThreeSourcesTheEnemyChannelIsTheMusic) {
    Sound s({"Player", "Prop", "Enemy"});
    HoleManager::OnROundStart.Raise();
    EXPECT_EQ(s.Sounds(), (Lines{"Enemy play Theme"}));
}

// A missing channel must be skipped without a fault, and the channels that do exist must keep
// working.
TEST(AudioManager, TooFewSourcesPlayNothingOnTheMissingChannels) {
    Sound s({"Player"});
    s.manager->PlaySound("Enemy", SoundClip{"Roar"});
    s.manager->PlaySound("Player", SoundClip{"Coin"});
    EXPECT_EQ(s.Sounds(), (Lines{"Player play Coin"}));
    EXPECT_EQ(s.t.world.faultCount(), 0);
}

TEST(AudioManager, SecondSoundComponentRemovesItself) {
    Sound s;
    GameObject& other = s.t.world.CreateObject("OtherAudio");
    other.AddComponent<AudioManager>();
    // Raised before the frame in which the duplicate goes, since a second listener could otherwise
    // start the theme twice. The single line at the end rules that out.
    HoleManager::OnROundStart.Raise(); // the duplicate is waiting to be destroyed: it plays nothing
    s.t.Frames(1);
    EXPECT_EQ(AudioManager::Instance.get(), s.manager);
    EXPECT_EQ(other.GetComponent<AudioManager>(), nullptr);
    EXPECT_EQ(s.Sounds(), (Lines{"Music play Theme"}));
}

} // namespace
