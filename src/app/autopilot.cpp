#include "app/autopilot.h"

#include "flow/hole_manager.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {
constexpr double kPanelDelay = 1.0;    // seconds a result panel shows before its button is pressed
constexpr double kTapSpacing = 0.5;    // seconds between two taps of the bot
constexpr float kLevelTapHeight = 0.3f; // where on the screen the bot taps the level, from the bottom
} // namespace

void Autopilot::Tap(Input& input, Vec2 pixels, double now) {
    input.PointerMove(pixels);
    input.PointerDown(pixels);
    pressedAt_ = pixels;
    releasePending_ = true;
    nextTapAllowed_ = now + kTapSpacing;
}

void Autopilot::Poll(Input& input, double now) {
    if (releasePending_) {
        input.PointerUp(pressedAt_, 0);
        releasePending_ = false;
        return;
    }
    if (world_.sceneLoads() != sceneLoads_) {
        sceneLoads_ = world_.sceneLoads();
        panelSeenAt_ = -1;
    }
    HoleManager* round = HoleManager::Instance.get();
    if (!round || now < nextTapAllowed_) return;
    const Ui* ui = world_.Find<Ui>();

    GameObject* panel = nullptr;
    for (const Ref<GameObject>& p : {round->Win_Panel, round->Lose_Panel})
        if (GameObject* o = p.get(); o && o->activeInHierarchy()) panel = o;
    if (panel) {
        if (panelSeenAt_ < 0) panelSeenAt_ = now;
        if (now - panelSeenAt_ < kPanelDelay || !ui) return;
        if (Button* button = panel->GetComponentInChildren<Button>())
            if (auto point = ui->ClickPoint(button->gameObject().name())) Tap(input, *point, now);
        return;
    }
    panelSeenAt_ = -1;
    if (!round->Roundstarted) {
        const Vec2 level(static_cast<float>(input.screenWidth()) * 0.5f,
                         static_cast<float>(input.screenHeight()) * kLevelTapHeight);
        Tap(input, level, now);
    }
}

} // namespace sinkhole::app
