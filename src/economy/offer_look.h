#pragma once
/// How a power-up offer looks: it shows its price ("150 COINS", from the offer's `Cost`) and, while
/// the player's coins fall short of it, looks out of reach: its background dimmed and its price in
/// red. The look follows the coin total (the registered wallet's, else the stored "Coins" read on the
/// first frame) with the offer's own rule: equal is enough. What a press does is the offer's alone.
#include <optional>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class ButtonCloser;
class Image;
class Text;

class OfferLook : public Component {
public:
    Ref<ButtonCloser> Offer;
    /// The offer's button face; dimmed while out of reach.
    Ref<Image> Background;
    /// The price label.
    Ref<Text> Price;
    /// The price's colour while out of reach.
    Color ShortColor{1, 0.33f, 0.29f, 1};
    /// How much of its own colour the face keeps while out of reach (0 to 1).
    float Dimmed = 0.45f;

    /// Whether `coins` buy an offer of `cost` (as the press decides).
    static bool Affordable(float coins, float cost) { return coins >= cost; }

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<OfferLook>& t);

private:
    void Show(float coins);
    float stored_ = 0;
    std::optional<float> shownFor_;
    Color face_{}, price_{};
};

} // namespace sinkhole
