#pragma once
// The game's sound component as the shipped prefab builds it, for gameplay tests.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "presentation/audio_manager.h"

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

} // namespace sinkhole::test
