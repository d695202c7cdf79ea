#pragma once
// The game's sound component as the shipped prefab builds it, for gameplay tests.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "presentation/audio_manager.h"
#include "presentation/feedback_sounds.h"

namespace sinkhole::test {

/// An "Audio" object with the sound component, whose children are its sources, one per name in
/// order ("Player", "Prop", "Enemy" and the music by default); `lastClip`, when given, is the clip of
/// the last source (the music's).
inline AudioManager& MakeSoundComponent(World& world,
                                        const std::vector<std::string>& sources = {"Player", "Prop", "Enemy",
                                                                                   "Music"},
                                        const std::string& lastClip = {}) {
    GameObject& root = world.CreateObject("Audio");
    AudioManager& manager = root.AddComponent<AudioManager>();
    for (const std::string& name : sources)
        manager.AudioSources.emplace_back(
            &world.CreateObject(name, &root.transform()).AddComponent<AudioSource>());
    if (!lastClip.empty() && !manager.AudioSources.empty()) manager.AudioSources.back()->clip = lastClip;
    return manager;
}

/// The feedback sounds as the shipped prefab builds them: a "Feedback" object whose children are its
/// sources ("Hazards", "Gates", "Fight", "Panels", "Clicks", "Coins"), with the shipped clip names,
/// each added to the library.
inline FeedbackSounds& MakeFeedbackSounds(World& world) {
    Audio& audio = world.Get<Audio>();
    for (const char* clip : {"Bomb", "Saw", "GateUp", "GateDown", "Beat", "Win", "Lose", "Click", "Coin"})
        if (audio.FindClip(clip) == kNoClip) audio.AddClip({clip, 0.2f, {}});
    GameObject& root = world.CreateObject("Feedback");
    FeedbackSounds& f = root.AddComponent<FeedbackSounds>();
    const auto source = [&](const char* name) {
        return Ref<AudioSource>(&world.CreateObject(name, &root.transform()).AddComponent<AudioSource>());
    };
    f.Hazards = source("Hazards");
    f.Gates = source("Gates");
    f.Fight = source("Fight");
    f.Panels = source("Panels");
    f.Clicks = source("Clicks");
    f.Coins = source("Coins");
    f.BombSFX = {"Bomb"};
    f.SawSFX = {"Saw"};
    f.GateAddSFX = {"GateUp"};
    f.GateTakeSFX = {"GateDown"};
    f.BeatSFX = {"Beat"};
    f.WinSFX = {"Win"};
    f.LoseSFX = {"Lose"};
    f.ClickSFX = {"Click"};
    f.CoinSFX = {"Coin"};
    return f;
}

} // namespace sinkhole::test
