/*
 * Runs a level's round from the starting tap to the next scene load. Update waits for a press or
 * touch off the interface, and StartRound then raises the start event. The panels are only held
 * here, and other components show them through Instance. Restart and NextLevel both report the
 * result, ask for an interstitial and request a load, in that order.
 */
#include "flow/hole_manager.h"

#include "flow/ga_script.h"
#include "flow/level_progression.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sinkhole {

void HoleManager::Reflect(TypeBuilder<HoleManager>& t) {
    t.Name("HoleManager")
        .Field("Win_Panel", &HoleManager::Win_Panel)
        .Field("Lose_Panel", &HoleManager::Lose_Panel)
        .Field("finalBatteriesList", &HoleManager::finalBatteriesList)
        .Field("emptyobjectPosi", &HoleManager::emptyobjectPosi)
        .Field("FightCanvas", &HoleManager::FightCanvas)
        .Field("TapToFight", &HoleManager::TapToFight)
        .Field("startCam", &HoleManager::startCam)
        .Field("endCam", &HoleManager::endCam)
        .Field("lastCam", &HoleManager::lastCam)
        .Method("Restart", &HoleManager::Restart)
        .Method("NextLevel", &HoleManager::NextLevel);
}

void HoleManager::Awake() {
    HoleManager* registered = Instance.get();
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<HoleManager>(this);
    world().time.targetFrameRate = 60;
}

void HoleManager::Start() {
    // A level always starts at normal speed, whatever an advert or a slowed finale left behind.
    world().time.timeScale = 1;
    IsEditor = world().application.isEditor;
    if (GAScript* ga = GAScript::Instance.get()) ga->LevelStart(LevelText());
}

void HoleManager::Update() {
    World& w = world();
    w.time.targetFrameRate = 120;
    const Input& input = w.Get<Input>();
    static const KeyId reloadKey = KeyIdOf("R");
    // Tested before the round check, so the key also works during a run.
    if (input.GetKeyDown(reloadKey)) w.RequestLoad(w.activeSceneIndex()); // development reload

    if (Roundstarted) return;
    const Ui* ui = w.Find<Ui>();
    // The editor starts the round with the mouse; elsewhere only the first touch is examined.
    if (IsEditor) {
        if (ui && ui->IsPointerOverGameObject()) {
            w.log.Write("UI");
            return;
        }
        if (input.GetMouseButtonDown(0)) StartRound();
        return;
    }
    if (input.touchCount() == 0) return;
    const Touch& first = input.GetTouch(0);
    // A touch that began on a control stays the control's, also on its release frame once the control hid.
    if (ui && (ui->IsPointerOverGameObject(first.fingerId) || ui->TouchBeganOverControl(first.fingerId))) {
        w.log.Write("UI");
        return;
    }
    if (first.tapCount >= 1) StartRound();
}

void HoleManager::StartRound() {
    // Set before the event is raised, so listeners already see a started round and later frames
    // return early in Update.
    Roundstarted = true;
    world().Emit("round_start");
    OnROundStart.Raise();
}

std::string HoleManager::LevelText() const {
    return std::to_string(world().Get<Store>().GetInt("Level", 1));
}

void HoleManager::Restart() {
    World& w = world();
    if (GAScript* ga = GAScript::Instance.get()) ga->LevelFail(LevelText());
    if (auto* ads = w.Find<AdvertisingManager>()) ads->ShowInterstitial();
    w.RequestLoad(w.activeSceneIndex());
}

void HoleManager::NextLevel() {
    World& w = world();
    if (GAScript* ga = GAScript::Instance.get())
        ga->LevelCompleted(LevelText()); // the number before any change
    if (auto* ads = w.Find<AdvertisingManager>()) ads->ShowInterstitial();
    // With 10 scenes, winning scene 3 at level 3 stores and returns 4; winning scene 9 at level 9
    // stores level 10 and draws a scene from 2 to 9.
    const int next = ChooseNextScene(w.Get<Store>(), w.random, w.activeSceneIndex(), w.sceneCount());
    w.RequestLoad(next);
}

void ShowLosePanelLater(Component& owner) {
    constexpr float kLosePanelDelaySeconds = 3; // real time
    // The callback looks up Instance when the delay ends, so it uses the controller registered at
    // that moment.
    owner.world()
        .Get<Tweens>()
        .DelayedCall(kLosePanelDelaySeconds, [] { HoleManager::Instance->Lose_Panel->SetActive(true); })
        .SetTarget(owner);
}

} // namespace sinkhole
