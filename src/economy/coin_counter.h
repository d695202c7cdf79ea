#pragma once
/// The coin total on the screen, always the stored one: after the level loads, after a purchase and
/// after a win. The wallet (`ScoreManager`) writes its own label only when it converts score; this
/// counter writes `Label` whenever the registered wallet's total (loaded from the store on its first
/// frame, lowered by a purchase, raised by a conversion) differs from what the label shows. Without
/// a wallet it shows the stored "Coins" read on its first frame. Whole coins, cut toward zero. A total
/// that rises (a win's coins) is counted up to over 0.8 s of real time, announcing each whole coin it
/// passes (at most one announcement every 0.06 s, for the tick of the feedback's sound); the total
/// shown at the load and one that falls (a purchase) are written at once.
#include <optional>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace sinkhole {

class Text;

class CoinCounter : public Component {
public:
    Ref<Text> Label;

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<CoinCounter>& t);

private:
    void CountUp(float from, float to);
    void ShowCounting(float value);

    float stored_ = 0;
    std::optional<float> shown_; ///< the total the label is showing or counting up to
    float counted_ = 0;          ///< the value the count-up has reached
    std::optional<long long> countedWhole_;
    double tickedAt_ = -1; ///< unscaled seconds of the last announced coin
    Tween counting_;
};

} // namespace sinkhole
