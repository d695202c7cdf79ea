/*
 * Adds the wallet, the offer, the coin counter and the offer's look to the registry the caller
 * passes in.
 */
#include "economy/economy.h"

#include "economy/button_closer.h"
#include "economy/coin_counter.h"
#include "economy/offer_look.h"
#include "economy/score_manager.h"

namespace sinkhole {

void RegisterEconomyTypes(TypeRegistry& registry) {
    registry.Add<ScoreManager>();
    registry.Add<ButtonCloser>();
    registry.Add<CoinCounter>();
    registry.Add<OfferLook>();
}

} // namespace sinkhole
