/*
 * Repaints an offer when the coin total changes. Start keeps the two original colours and writes
 * the price text once, so a later change of the cost does not reach the label. LateUpdate passes
 * each new total to Show.
 */
#include "economy/offer_look.h"

#include "economy/button_closer.h"
#include "economy/score_manager.h"
#include "economy/whole_text.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"

namespace sinkhole {

void OfferLook::Reflect(TypeBuilder<OfferLook>& t) {
    t.Name("OfferLook")
        .Field("Offer", &OfferLook::Offer)
        .Required()
        .Field("Background", &OfferLook::Background)
        .Required()
        .Field("Price", &OfferLook::Price)
        .Required()
        .Field("ShortColor", &OfferLook::ShortColor)
        .Field("Dimmed", &OfferLook::Dimmed);
}

void OfferLook::Start() {
    stored_ = world().Get<Store>().GetFloat("Coins", 0);
    face_ = Background->color;
    price_ = Price->color;
    Price->SetText(WholeNumberText(Offer->Cost) + " COINS");
}

void OfferLook::LateUpdate() {
    // The wallet's first frame has run before any late update, so its total is the stored one.
    const ScoreManager* wallet = ScoreManager::Instance.get();
    const float coins = wallet ? wallet->Coins : stored_;
    // Empty before the first late update, so that one paints whatever the total is.
    if (shownFor_ && *shownFor_ == coins) return;
    shownFor_ = coins;
    Show(coins);
}

void OfferLook::Show(float coins) {
    // Works from the kept colours, so repeated dimming does not add up. At a cost of 150, 149
    // coins leave 0.45 of the face's colour by default; alpha stays.
    const bool reach = Affordable(coins, Offer->Cost);
    const float k = reach ? 1.0f : Dimmed;
    Background->color = Color{face_.r * k, face_.g * k, face_.b * k, face_.a};
    Price->color = reach ? price_ : ShortColor;
}

} // namespace sinkhole
