#pragma once
/// The round controller: one per level scene. It holds the level until the player touches the screen
/// outside any on-screen control, then announces the round; it owns the two ways out of a level
/// (`Restart`, `NextLevel`) and carries the scene references that the finales share.
#include <vector>

#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class VirtualCamera;

class HoleManager : public Component {
public:
    using RoundStart = Event<>;
    /// Raised once per scene load, on the frame of the tap that starts the round.
    static inline RoundStart& OnROundStart = game_events::OnROundStart;
    /// The registered round controller; a later one removes its own component.
    static inline Ref<HoleManager> Instance;

    bool Roundstarted = false;
    bool IsEditor = false;
    Ref<GameObject> Win_Panel;
    Ref<GameObject> Lose_Panel;
    std::vector<Ref<GameObject>> finalBatteriesList;
    Ref<GameObject> emptyobjectPosi;
    Ref<GameObject> FightCanvas;
    Ref<GameObject> TapToFight;
    Ref<VirtualCamera> startCam;
    Ref<VirtualCamera> endCam;
    Ref<VirtualCamera> lastCam;

    /// Play the same level again: reports fail, asks for an advert, reloads the active scene.
    void Restart();
    /// Go on: reports complete, asks for an advert, loads the next scene of the progression.
    void NextLevel();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<HoleManager>& t);

    /// The level number as the reports name it: the stored "Level" (1 when absent) in digits.
    std::string LevelText() const;

private:
    void StartRound();
};

/// Shows the registered round controller's lose panel 3 s of real time from now (a slowed or stopped
/// game still shows it); the call is bound to `owner` and dies with it.
void ShowLosePanelLater(Component& owner);

} // namespace sinkhole
