#include "social/face_book_script.h"

#include <map>

#include "platform/core/world.h"
#include "platform/services/services.h"

namespace sinkhole {

namespace {
/// What the init-complete callback does; it needs only the world, so it still runs when the bridge
/// that asked has gone with its scene before the SDK answered.
void CompleteInit(World& world) {
    SocialSdk* sdk = world.Find<SocialSdk>();
    if (sdk && sdk->IsInitialized())
        sdk->ActivateApp();
    else
        world.log.Write("Failed to Initialize the Facebook SDK");
}
} // namespace

void FaceBookScript::Reflect(TypeBuilder<FaceBookScript>& t) {
    t.Name("FaceBookScript")
        .Method("LevelStarted", &FaceBookScript::LevelStarted)
        .Method("LevelFailed", &FaceBookScript::LevelFailed)
        .Method("LevelCompleted", &FaceBookScript::LevelCompleted);
}

void FaceBookScript::Awake() {
    World& w = world();
    SocialSdk* sdk = w.Find<SocialSdk>();
    if (!sdk) return; // a world without the social service plays on without it
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The callbacks may outlive this component: hold a handle and the world, never `this`.
    sdk->Init(
        [self = Ref<FaceBookScript>(this), &w] {
            if (FaceBookScript* alive = self.get())
                alive->InitCallback();
            else
                CompleteInit(w);
        },
        [](bool /*hidden*/) {});
}

void FaceBookScript::InitCallback() {
    CompleteInit(world());
}

void FaceBookScript::LevelStarted(std::string LevelNumber) {
    LogLevelEvent("LevelStarted", LevelNumber);
}
void FaceBookScript::LevelFailed(std::string LevelNumber) {
    LogLevelEvent("LevelFailed", LevelNumber);
}
void FaceBookScript::LevelCompleted(std::string LevelNumber) {
    LogLevelEvent("LevelCompleted", LevelNumber);
}

void FaceBookScript::LogLevelEvent(const char* name, const std::string& levelNumber) {
    SocialSdk* sdk = world().Find<SocialSdk>();
    if (!sdk) return;
    const std::map<std::string, Value> params{{"LevelName", Value(levelNumber)}};
    sdk->LogAppEvent(name, std::nullopt, params);
}

} // namespace sinkhole
