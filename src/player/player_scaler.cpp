#include "player/player_scaler.h"

#include <cmath>

#include "economy/button_closer.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"
#include "player/score_events.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

namespace {
constexpr float kGrowSeconds = 0.25f;
constexpr float kMagnetGrownHeight = 0.1f;
} // namespace

void PlayerScaler::Reflect(TypeBuilder<PlayerScaler>& t) {
    t.Name("PlayerScaler")
        .SingleInstance(&PlayerScaler::Instance)
        // Read by scene bindings (the win panel turns it into coins); a scene may give a start score.
        .Field("TotalScore", &PlayerScaler::TotalScore)
        .Field("ScoreFactor", &PlayerScaler::ScoreFactor)
        .Field("ScaleIncreaseFactor", &PlayerScaler::ScaleIncreaseFactor)
        .Field("MaxScaleLimit", &PlayerScaler::MaxScaleLimit)
        .Field("m_PlayerMovement", &PlayerScaler::m_PlayerMovement)
        .Required()
        .Field("TargetScaleObject", &PlayerScaler::TargetScaleObject)
        .Required()
        .Field("m_Magnet", &PlayerScaler::m_Magnet)
        .Required()
        .Field("ScoreText", &PlayerScaler::ScoreText)
        .Required()
        .CustomField("ScaleUpSFX", &PlayerScaler::ScaleUpSFX, "a sound clip name", SoundClipParser())
        .Method("redusescore", &PlayerScaler::redusescore)
        .Method("BombReduce", &PlayerScaler::BombReduce);
}

void PlayerScaler::Awake() {
    PlayerScaler* registered = Instance.get();
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<PlayerScaler>(this);
}

void PlayerScaler::OnEnable() {
    ButtonCloser::OnPowerSelect.Subscribe(this, &PlayerScaler::PowerUp);
    SubscribeScoreLosses(*this);
}

void PlayerScaler::OnDisable() {
    ButtonCloser::OnPowerSelect.Unsubscribe(this, &PlayerScaler::PowerUp);
    UnsubscribeScoreLosses(*this);
}

void PlayerScaler::Start() {
    MagnetScaleAtStart = m_Magnet->localScale();
}

void PlayerScaler::AddScore(float Points, float Scale) {
    TotalScore += Points;
    ScalePoints += Scale;
    ShowScore();
    IncreaseSizeByScore(ScalePoints);
}

void PlayerScaler::redusescore() {
    TotalScore -= 1;
    ShowScore();
}

void PlayerScaler::BombReduce() {
    TotalScore -= 1;
    ShowScore();
}

void PlayerScaler::ShowScore() {
    ScoreText->SetText(FloatToText(TotalScore));
}

void PlayerScaler::IncreaseSizeByScore(float score) {
    Transform& target = *TargetScaleObject;
    const Vec3 current = target.localScale(); // mid-tween: the value of the moment
    if (score > 0 && current.x >= MaxScaleLimit) {
        ScalePoints = 0; // points beyond the limit are lost
        return;
    }
    const float steps = score / ScoreFactor;
    if (std::isnan(steps) || std::fabs(steps) < 1) return; // keeps gathering
    const float step = std::trunc(steps) * ScaleIncreaseFactor;
    Transform& magnet = *m_Magnet;
    if (current.x + step < 1) {
        // Never narrower than unit size: snap back to it, magnet included, without a step.
        ScalePoints = 0;
        target.SetLocalScale(Vec3(1, current.y, 1));
        magnet.SetLocalScale(MagnetScaleAtStart);
        return;
    }
    // An earlier step's tween may still run; both write the scale until they end.
    TweenLocalScale(world().Get<Tweens>(), target, Vec3(current.x + step, current.y, current.z + step),
                    kGrowSeconds);
    const Vec3 m = magnet.localScale();
    magnet.SetLocalScale(Vec3(m.x + step, kMagnetGrownHeight, m.z + step));
    ScalePoints = 0; // the part that made no whole step is dropped
    m_PlayerMovement->OnScaleChange(step);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlaySound("Prop", ScaleUpSFX);
}

void PlayerScaler::PowerUp(const std::string& Powername, float PowerValue) {
    if (Powername == "Hole")
        IncreaseSizeByScore(ScoreFactor * PowerValue);
    else if (Powername == "Magnet")
        m_Magnet->SetLocalScale(m_Magnet->localScale() * PowerValue);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlaySound("Prop", ScaleUpSFX);
}

} // namespace sinkhole
