/*
 * Both components decide in Start: the level progression turns stored values into a scene choice,
 * and a shared helper logs its warning and requests the load.
 */
#include "flow/boot.h"

#include "flow/level_progression.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

namespace sinkhole {

void LevelLoader::Reflect(TypeBuilder<LevelLoader>& t) {
    t.Name("LevelLoader");
}

namespace {
void Open(World& w, const SceneChoice& choice) {
    if (!choice.warning.empty()) w.log.Warning(choice.warning);
    // A negative scene means there is no level to open, so no load is requested.
    if (choice.scene >= 0) w.RequestLoad(choice.scene);
}
} // namespace

void LevelLoader::Start() {
    World& w = world();
    Open(w, SceneToResume(w.Get<Store>(), w.random, w.sceneCount()));
}

void MainMenuScript::Reflect(TypeBuilder<MainMenuScript>& t) {
    t.Name("MainMenuScript");
}

void MainMenuScript::Start() {
    World& w = world();
    Open(w, MenuSceneToOpen(w.Get<Store>(), w.sceneCount()));
}

} // namespace sinkhole
