#include "flow/boot.h"

#include "flow/level_progression.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

namespace sinkhole {

void LevelLoader::Reflect(TypeBuilder<LevelLoader>& t) { t.Name("LevelLoader"); }

void LevelLoader::Start() {
    World& w = world();
    w.RequestLoad(SceneToResume(w.Get<Store>(), w.sceneCount()));
}

void MainMenuScript::Reflect(TypeBuilder<MainMenuScript>& t) { t.Name("MainMenuScript"); }

void MainMenuScript::Start() {
    World& w = world();
    Store& store = w.Get<Store>();
    if (!store.HasKey("lastBuildIndex")) {
        store.SetInt("lastBuildIndex", 1);
        store.SetInt("levelNo", 1);
    }
    w.RequestLoad(store.GetInt("lastBuildIndex"));
}

} // namespace sinkhole
