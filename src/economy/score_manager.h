#pragma once
/// The coin wallet: turns score into coins and shows the coin total. The total lives in the stored
/// settings under the float key "Coins" (fractions kept); the wallet loads it on its first frame.
/// Single instance: the first one created stays.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Text;

class ScoreManager : public Component {
public:
    /// The registered wallet; a later one removes its own component.
    static inline Ref<ScoreManager> Instance;

    /// Score points per coin.
    float CoinsScoreFactor = 3;
    /// The coin total held in memory, fractions included.
    float Coins = 0;
    /// Shows `Coins` cut toward zero.
    Ref<Text> CoinsText;
    /// Shows "+" and the coins of the last conversion as the shown total rose by them.
    Ref<Text> CurrentCollectedCoinsText;
    /// Holds the two labels; hidden on the first frame, shown after a conversion.
    Ref<GameObject> ScoringPanel;

    /// Converts `ScorePoints` into coins (ScorePoints / CoinsScoreFactor, no rounding), adds them to
    /// the total, shows both labels, stores the total and shows the panel. Bound in the scenes. The
    /// total shows cut toward zero and the earnings as the rise of the shown total, so that the old
    /// total plus "+N" is the new one; the store keeps the exact float.
    void CalculateCoins(float ScorePoints);

    void Awake() override;
    void Start() override;
    static void Reflect(TypeBuilder<ScoreManager>& t);
};

} // namespace sinkhole
