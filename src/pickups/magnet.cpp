#include "pickups/magnet.h"

#include "pickups/prop_rotation.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

void Magnet::Reflect(TypeBuilder<Magnet>& t) {
    t.Name("Magnet")
        .Field("MagnetFx", &Magnet::MagnetFx)
        .Field("MagnetCollider", &Magnet::MagnetCollider)
        .Field("MagnetDuration", &Magnet::MagnetDuration)
        .CustomField("MagnetSFX", &Magnet::MagnetSFX, "a sound clip name", SoundClipParser())
        .Method("ActivateMagnet", &Magnet::ActivateMagnet)
        .Method("MagnetActivation", &Magnet::MagnetActivation);
}

void Magnet::OnEnable() {
    PropRotation::OnMagnetCollect.Subscribe(this, &Magnet::MagnetActivation);
}

void Magnet::OnDisable() {
    PropRotation::OnMagnetCollect.Unsubscribe(this, &Magnet::MagnetActivation);
}

void Magnet::Start() {
    MagnetCollider->SetEnabled(false);
}

namespace {
bool MagnetKeyDown(const World& w) {
    static const KeyId magnetKey = KeyIdOf("M");
    const Input* input = w.Find<Input>();
    return input && input->GetKeyDown(magnetKey);
}
} // namespace

bool Magnet::TakeKeyPress() {
    const int64_t frame = world().time.frameCount;
    bool pressed = keyPressPending_;
    keyPressPending_ = false;
    if (keyPressFrame_ != frame && MagnetKeyDown(world())) {
        keyPressFrame_ = frame;
        pressed = true;
    }
    return pressed;
}

// A keyboard shortcut. Several steps of one frame see one press once; a press on a frame without a
// step is kept by `Update` for the next step.
void Magnet::FixedUpdate() {
    if (TakeKeyPress()) ActivateMagnet();
}

void Magnet::Update() {
    const int64_t frame = world().time.frameCount;
    if (keyPressFrame_ != frame && MagnetKeyDown(world())) {
        keyPressFrame_ = frame;
        keyPressPending_ = true;
    }
}

void Magnet::ActivateMagnet() {
    if (MAgnetActive) return; // a magnet that is on is not prolonged
    MAgnetActive = true;
    MagnetCollider->SetEnabled(true);
    const Ref<Magnet> self(this);
    world().Get<Tweens>().DelayedCall(MagnetDuration, [self] {
        Magnet* magnet = self.get();
        if (!magnet) return;
        magnet->MagnetCollider->SetEnabled(false);
        OnMagnetActive.Raise(false);
        magnet->MAgnetActive = false;
    });
    for (const Ref<GameObject>& fx : MagnetFx) {
        fx->SetActive(false);
        fx->SetActive(true);
    }
}

void Magnet::MagnetActivation() {
    ActivateMagnet();
    // Played also when the magnet was on already. A level without sound component stays silent.
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlaySound("Enemy", MagnetSFX);
}

} // namespace sinkhole
