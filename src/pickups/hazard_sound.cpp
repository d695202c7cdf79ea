/*
 * Narrows trigger entries down to the hole's mouth, then plays the hazard's clip once.
 */
#include "pickups/hazard_sound.h"

#include "pickups/core.h"
#include "platform/physics/physics.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

void HazardSound::Reflect(TypeBuilder<HazardSound>& t) {
    t.Name("HazardSound")
        .CustomField("Clip", &HazardSound::Clip, "a sound clip name", SoundClipParser())
        .Required()
        .Field("Channel", &HazardSound::Channel)
        .Field("StopsMusic", &HazardSound::StopsMusic)
        .Field("Used", &HazardSound::Used);
}

void HazardSound::OnTriggerEnter(Collider& other) {
    if (Used) return;
    const Core* core = other.gameObject().GetComponent<Core>();
    // An object with a `Core` may carry further colliders; only its `CoreCollider` counts.
    if (!core || core->CoreCollider.get() != &other || !other.enabled()) return;
    // Set before the audio lookup, so the first touch uses the hazard up even in a level without
    // sound.
    Used = true;
    AudioManager* audio = AudioManager::Instance.get();
    if (!audio) return;
    audio->PlaySound(Channel, Clip);
    if (StopsMusic) audio->StopMusic();
}

} // namespace sinkhole
