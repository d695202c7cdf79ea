#pragma once
// A world with what the round flow stands on: input, the interface, an in-memory store and
// recording services; scenes are built by functions.
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace sinkhole::test {

struct FlowWorld : TestWorld {
    FlowWorld() {
        input = &InstallInput(world);
        input->SetScreenSize(540, 960);
        InstallUi(world);
        store = std::shared_ptr<Store>(Store::OpenInMemory());
        world.Provide<Store>(store);
        services = InstallServices(world, Settings{}, {}, /*recording=*/true);
        world.SetSceneSource(&scenes);
    }
    /// A tap: down in this frame, up in the next.
    void Tap(Vec2 pixels) {
        input->PointerMove(pixels);
        input->PointerDown(pixels);
        Frames(1);
        input->PointerUp(pixels, 0);
        Frames(1);
    }
    void PressKey(const char* name) {
        input->KeyDown(KeyIdOf(name));
        Frames(1);
        input->KeyUp(KeyIdOf(name));
        Frames(1);
    }
    std::vector<std::pair<std::string, std::string>> Progressions() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const AnalyticsCall& c : services.recordedAnalytics->calls())
            if (c.kind == AnalyticsCall::Kind::Progression)
                out.emplace_back(ProgressionStatusName(c.status), c.progression01);
        return out;
    }
    Input* input = nullptr;
    std::shared_ptr<Store> store;
    ServiceBackends services;
    FunctionScenes scenes;
};

/// A canvas holding one control across the bottom fifth of the screen (an image, so that it takes the
/// pointer); the caller adds what the control does.
inline GameObject& OfferAcrossTheBottom(World& w) {
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& offer = w.CreateObject("Offer", &canvas.transform());
    auto& rect = offer.AddComponent<UIRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0.2f};
    offer.AddComponent<Image>();
    return offer;
}

} // namespace sinkhole::test
