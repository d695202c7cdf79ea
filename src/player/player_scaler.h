#pragma once
/// The player's score and growth: keeps the score of the level, shows it on a label that travels with
/// the player, and turns scale points into size. Every `ScoreFactor` scale points widen the growth
/// target's x and z scale by `ScaleIncreaseFactor` (narrow it for negative points), widen the carried
/// magnet with it, tell the runner and play a sound. Single instance: the first one created stays.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class PlayerMovement;
class Text;

class PlayerScaler : public Component {
public:
    /// The first growth component created; a later one removes its own component.
    static inline Ref<PlayerScaler> Instance;

    /// The score shown on `ScoreText`; may go negative.
    float TotalScore = 0;
    /// Scale points gathered since the last growth step; may be negative.
    float ScalePoints = 0;
    /// Scale points per growth step.
    float ScoreFactor = 5;
    /// Change of the x and z scale per growth step.
    float ScaleIncreaseFactor = 1.25f;
    /// Once the target's x scale has reached this, positive scale points are thrown away.
    float MaxScaleLimit = 2.5f;
    /// The runner, told of every growth step.
    Ref<PlayerMovement> m_PlayerMovement;
    /// The part of the player whose x and z scale grows.
    Ref<Transform> TargetScaleObject;
    /// The magnet object carried by the player; its scale follows the growth.
    Ref<Transform> m_Magnet;
    /// Shows `TotalScore` (a world-space label).
    Ref<Text> ScoreText;
    /// Played on the "Prop" channel for growth steps and power-ups.
    SoundClip ScaleUpSFX;
    /// The magnet's local scale on the first frame, before any growth.
    Vec3 MagnetScaleAtStart{1};

    /// Adds `Points` to the score and `Scale` to the scale points, shows the score, then tries to grow.
    void AddScore(float Points, float Scale);
    /// Takes one point off the score (a battery spent on the doll finale).
    void redusescore();
    /// Takes one point off the score (a bomb fell into the hole).
    void BombReduce();
    /// Applies a bought power-up: "Hole" grows by `PowerValue` whole steps, "Magnet" multiplies the
    /// magnet's scale by `PowerValue`; every name plays the growth sound.
    void PowerUp(const std::string& Powername, float PowerValue);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    static void Reflect(TypeBuilder<PlayerScaler>& t);

private:
    void IncreaseSizeByScore(float score);
    void ShowScore();
};

} // namespace sinkhole
