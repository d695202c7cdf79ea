#include "flow/level_progression.h"

#include "platform/core/random.h"
#include "platform/store/store.h"

namespace sinkhole {

int ChooseNextScene(Store& store, Random& random, int activeIndex, int sceneCount) {
    const int level = store.GetInt("Level"); // absent reads as 0
    if (level < sceneCount - 1) {
        store.SetInt("Level", activeIndex + 1);
        return activeIndex + 1;
    }
    // The player has passed the last scene of the list: keep counting, draw from 2 to N - 1.
    store.SetInt("Level", store.GetInt("Level", 1) + 1);
    const int drawn = random.Range(2, sceneCount);
    store.SetInt("ThisLevel", drawn);
    return drawn;
}

int SceneToResume(const Store& store, int sceneCount) {
    if (store.GetInt("Level") < sceneCount) return store.GetInt("Level", 1);
    return store.GetInt("ThisLevel");
}

} // namespace sinkhole
