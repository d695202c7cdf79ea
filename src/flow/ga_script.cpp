#include "flow/ga_script.h"

#include "platform/core/world.h"
#include "platform/services/services.h"

namespace sinkhole {

void GAScript::Reflect(TypeBuilder<GAScript>& t) {
    t.Name("GAScript")
        .Method("LevelStart", &GAScript::LevelStart)
        .Method("LevelFail", &GAScript::LevelFail)
        .Method("LevelCompleted", &GAScript::LevelCompleted);
}

void GAScript::Awake() {
    GAScript* registered = Instance.get();
    if (registered && registered != this) {
        world().Destroy(gameObject());
    } else {
        Instance = Ref<GAScript>(this);
        // Only the bridge outlives a load, not the level's services around it (the social bridge).
        world().DontDestroyOnLoad(gameObject());
    }
    // A duplicate that has just removed its object still asks for initialisation.
    if (auto* analytics = world().Find<Analytics>()) analytics->Initialize();
}

void GAScript::LevelStart(std::string levelname) {
    if (auto* analytics = world().Find<Analytics>())
        analytics->ProgressionEvent(ProgressionStatus::Start, levelname);
}

void GAScript::LevelFail(std::string levelname) {
    if (auto* analytics = world().Find<Analytics>())
        analytics->ProgressionEvent(ProgressionStatus::Fail, levelname);
}

void GAScript::LevelCompleted(std::string levelname) {
    if (auto* analytics = world().Find<Analytics>())
        analytics->ProgressionEvent(ProgressionStatus::Complete, levelname);
}

} // namespace sinkhole
