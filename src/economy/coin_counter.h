#pragma once
/// The coin total on the screen, always the stored one: after the level loads, after a purchase and
/// after a win. The wallet (`ScoreManager`) writes its own label only when it converts score; this
/// counter writes `Label` whenever the registered wallet's total (loaded from the store on its first
/// frame, lowered by a purchase, raised by a conversion) differs from what the label shows. Without
/// a wallet it shows the stored "Coins" read on its first frame. Whole coins, cut toward zero.
#include <optional>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Text;

class CoinCounter : public Component {
public:
    Ref<Text> Label;

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<CoinCounter>& t);

private:
    float stored_ = 0;
    std::optional<float> shown_;
};

} // namespace sinkhole
