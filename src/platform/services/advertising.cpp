// The advertising manager: request rules, the house card and the time-scale hold.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/services/services.h"

namespace sinkhole {

AdvertisingManager::AdvertisingManager(World& world, const AdvertSettings& settings)
    : world_(world), settings_(settings) {}

void AdvertisingManager::ShowInterstitial() {
    if (showing_) return Request("showing"); // the one showing keeps the game frozen

    const double now = world_.time.unscaledTime;
    const char* outcome = nullptr;
    if (!settings_.enabled)
        outcome = "off";
    else if (lastShownAt_ && now - *lastShownAt_ < settings_.intervalSeconds - 1e-9)
        outcome = "interval";
    // The desktop has no advert network: the house card is the only advert there is.
    else if (!settings_.houseInterstitial)
        outcome = "none";
    if (outcome) {
        // The round controller counts on normal speed whenever no advert covers the game.
        world_.time.timeScale = 1;
        return Request(outcome);
    }

    Request("shown");
    showing_ = true;
    shownAt_ = now;
    lastShownAt_ = now;
    world_.time.timeScale = 0;
    world_.Emit("ad", {{"action", "shown"}});
}

void AdvertisingManager::Request(const char* outcome) {
    world_.Emit("ad", {{"action", "request"}, {"outcome", outcome}});
}

bool AdvertisingManager::closable() const {
    return showing_ && world_.time.unscaledTime - shownAt_ >= kCloseDelaySeconds - 1e-9;
}

double AdvertisingManager::secondsUntilClosable() const {
    if (!showing_) return 0;
    return std::max(0.0, kCloseDelaySeconds - (world_.time.unscaledTime - shownAt_));
}

bool AdvertisingManager::Close() {
    if (!closable()) return false;
    showing_ = false;
    world_.time.timeScale = 1;
    world_.Emit("ad", {{"action", "closed"}});
    return true;
}

bool AdvertisingManager::HandleTap() {
    if (!showing_) return false;
    Close();
    return true;
}

void AdvertisingManager::HoldTimeScale() {
    if (showing_) world_.time.timeScale = 0;
}

AdvertisingManager& InstallAdvertising(World& world, const Settings& settings) {
    AdvertisingManager& manager = world.Emplace<AdvertisingManager>(world, settings.adverts);
    // At the end of the frame, so the next frame's time is computed with the scale held at 0 whatever
    // the game set during this one (a new level's first frame sets 1). The module is looked up each
    // time, so a replaced manager is the one that holds.
    world.AddHook(Stage::EndOfFrame, [&world] {
        if (AdvertisingManager* ads = world.Find<AdvertisingManager>()) ads->HoldTimeScale();
    });
    return manager;
}

} // namespace sinkhole
