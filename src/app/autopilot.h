#pragma once
/// The autopilot: a bot that plays through the input layer the way a finger would. It taps the level
/// to start a round and, on a result panel, presses the panel's button after 1 s. Steering (`collect`
/// swallows what it can and shuns bombs and saws, `avoid` steers clear of everything) reads the scene
/// as a player sees it.
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace sinkhole::app {

class Autopilot : public InputSource {
public:
    Autopilot(World& world, std::string mode) : world_(world), mode_(std::move(mode)) {}
    void Poll(Input& input, double now) override;

private:
    void Tap(Input& input, Vec2 pixels, double now);
    World& world_;
    std::string mode_;
    bool releasePending_ = false;
    Vec2 pressedAt_{0};
    double nextTapAllowed_ = 0;
    double panelSeenAt_ = -1;
    int sceneLoads_ = -1;
};

} // namespace sinkhole::app
