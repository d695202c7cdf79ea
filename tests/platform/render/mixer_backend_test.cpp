/*
 * Plays hand-made voices straight through the SDL mixer backend and asks, by source handle, what
 * is sounding and how loud. The Audio object serves here as the clip table: clips are added to it
 * first, and Prepare takes it before the first Play. Its own backend is a recording one, so the
 * mixer under test is driven by the tests alone. A second test runs the same calls on a mixer that
 * has no device.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/audio/sdl_mixer_backend.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {
// SDL's dummy audio driver mixes into nothing, so channels really play without a sound card.
Result<std::unique_ptr<SdlMixerBackend>> OpenDummy() {
    // SDL picks its driver from the environment when audio starts, so the variable must be set
    // before Open. It is removed straight after, so that later tests in the process do not inherit
    // it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto b = SdlMixerBackend::Open();
    unsetenv("SDL_AUDIODRIVER");
    return b;
}
AudioClip SynthesisedClip(std::string name, float seconds, nlohmann::json recipe) {
    return {std::move(name), seconds, std::make_shared<const nlohmann::json>(std::move(recipe))};
}
Voice VoiceOf(uint32_t source, ClipId clip, SoundCategory category = SoundCategory::Effects,
              bool loop = false) {
    Voice v;
    // The tests rebuild this handle, as in HandleId{4, 1}, to ask about a source, so the second
    // field must stay 1.
    v.source = HandleId{source, 1};
    v.clip = clip;
    v.length = 1;
    v.loop = loop;
    v.category = category;
    return v;
}
} // namespace

TEST(MixerBackend, PlaysSynthesisedClipsPerSourceAndFollowsStopsAndSwitches) {
    test::TestWorld t;
    Audio audio(t.world, std::make_unique<RecordingAudioBackend>(t.world));
    const ClipId beep = audio.AddClip(SynthesisedClip("Beep", 2.0f, {{"wave", "square"}, {"hz", 440}}));
    const ClipId theme = audio.AddClip(SynthesisedClip("Theme", 2.0f, {{"notes", {60, 64}}}));
    // An unknown wave still gets a clip id; the failure surfaces in Prepare, as one problem naming
    // the clip.
    const ClipId bad = audio.AddClip(SynthesisedClip("Bad", 1.0f, {{"wave", "kazoo"}}));
    Result<std::unique_ptr<SdlMixerBackend>> opened = OpenDummy();
    ASSERT_TRUE(opened) << opened.error();
    std::unique_ptr<SdlMixerBackend> mixer = std::move(opened).value();
    ASSERT_TRUE(mixer->hasDevice());
    const std::vector<std::string> problems = mixer->Prepare(audio);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("'Bad'"), std::string::npos) << problems[0];

    // Player and enemy share one clip, so stopping the player shows that channels belong to
    // sources and not to clips.
    const Voice player = VoiceOf(1, beep), enemy = VoiceOf(2, beep),
                music = VoiceOf(3, theme, SoundCategory::Music, true);
    mixer->Play(player);
    mixer->Play(enemy);
    mixer->Play(music);
    EXPECT_TRUE(mixer->IsSounding(player.source));
    EXPECT_TRUE(mixer->IsSounding(enemy.source)) << "two sources sound together";
    EXPECT_TRUE(mixer->IsSounding(music.source));

    mixer->Stop(player);
    EXPECT_FALSE(mixer->IsSounding(player.source));
    EXPECT_TRUE(mixer->IsSounding(enemy.source));

    mixer->SetMuted(SoundCategory::Music, true);
    EXPECT_EQ(mixer->VolumeOf(music.source), 0) << "muted music keeps playing, silently";
    EXPECT_TRUE(mixer->IsSounding(music.source));
    // The enemy voice is in Effects, so muting Music must leave its volume above zero.
    EXPECT_GT(mixer->VolumeOf(enemy.source), 0);
    mixer->SetMuted(SoundCategory::Music, false);
    EXPECT_GT(mixer->VolumeOf(music.source), 0);

    mixer->Release(enemy.source);
    EXPECT_FALSE(mixer->IsSounding(enemy.source));
    mixer->Play(VoiceOf(4, bad)); // a clip that could not be made plays nothing, harmlessly
    EXPECT_FALSE(mixer->IsSounding(HandleId{4, 1}));
}

TEST(MixerBackend, WithoutADeviceItIsSilentNotBroken) {
    // SDL has no driver of this name, which makes Open return an error instead of a mixer.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Result<std::unique_ptr<SdlMixerBackend>> opened = SdlMixerBackend::Open();
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("no sound"), std::string::npos) << opened.error();
    std::unique_ptr<SdlMixerBackend> mixer = SdlMixerBackend::Silent();
    EXPECT_FALSE(mixer->hasDevice());
    test::TestWorld t;
    Audio audio(t.world, std::make_unique<RecordingAudioBackend>(t.world));
    audio.AddClip(SynthesisedClip("Beep", 0.5f, {{"wave", "sine"}}));
    EXPECT_TRUE(mixer->Prepare(audio).empty());
    mixer->Play(VoiceOf(1, 0));
    mixer->SetMuted(SoundCategory::Effects, true);
    EXPECT_FALSE(mixer->IsSounding(HandleId{1, 1}));
}
