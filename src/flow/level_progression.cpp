#include "flow/level_progression.h"

#include <algorithm>
#include <limits>

#include "platform/core/random.h"
#include "platform/store/store.h"

namespace sinkhole {
namespace {

// The endless phase's draw: 2 to N - 1; with a single level in the list, that one.
int DrawEndlessScene(Random& random, int sceneCount) {
    return sceneCount > 2 ? random.Range(2, sceneCount) : 1;
}

int Increment(int level) {
    return level < std::numeric_limits<int>::max() ? level + 1 : level;
}

// `"Level" is 0` or `"Level" is a string ("abc")`: the stored value, as a warning quotes it.
std::string Found(const Store& store, const char* key) {
    const auto entry = store.GetEntry(key);
    if (!entry) return std::string("\"") + key + "\" is absent";
    if (entry->type == Store::Type::Int) return std::string("\"") + key + "\" is " + entry->text;
    return std::string("\"") + key + "\" is a " + (entry->type == Store::Type::Float ? "float" : "string") +
           " (" + entry->text + ")";
}

// A number (a float reads cut toward zero, as the store's integer reads do); a string is not one.
bool StoredNumber(const Store& store, const char* key) {
    const auto entry = store.GetEntry(key);
    return entry && entry->type != Store::Type::String;
}

} // namespace

int ChooseNextScene(Store& store, Random& random, int activeIndex, int sceneCount) {
    const int level = store.GetInt("Level"); // absent reads as 0
    if (level < sceneCount - 1 && activeIndex + 1 < sceneCount) {
        store.SetInt("Level", activeIndex + 1);
        return activeIndex + 1;
    }
    // The player has passed the last scene of the list: keep counting, draw from 2 to N - 1. A "Level"
    // that lags behind (the last scene was opened directly) moves on to N at least, as a pass through
    // the whole list leaves it, so that the boot loader resumes at the drawn scene, not in the list.
    // The two land together: a "Level" past the list with the "ThisLevel" of an earlier win, or none,
    // would not name the scene the player was sent to.
    const int drawn = DrawEndlessScene(random, sceneCount);
    store.WriteTogether([&] {
        store.SetInt("Level", std::max(Increment(store.GetInt("Level", 1)), sceneCount));
        store.SetInt("ThisLevel", drawn);
    });
    return drawn;
}

SceneChoice SceneToResume(Store& store, Random& random, int sceneCount) {
    if (sceneCount < 2) return {-1, "the build list has no level after the boot scene; nothing to open"};
    if (!store.HasKey("Level")) return {1, ""};
    const int level = store.GetInt("Level");
    if (!StoredNumber(store, "Level") || level < 1)
        return {1, "stored " + Found(store, "Level") + ", not a level number; starting at build index 1"};
    if (level < sceneCount) return {level, ""};
    const int drawnLast = store.GetInt("ThisLevel");
    if (StoredNumber(store, "ThisLevel") && drawnLast >= 1 && drawnLast < sceneCount) return {drawnLast, ""};
    // Past the list with no scene of it to resume: go on with the endless phase as a win would.
    const std::string found = Found(store, "ThisLevel");
    const int drawn = DrawEndlessScene(random, sceneCount);
    store.SetInt("ThisLevel", drawn);
    return {drawn, "stored \"Level\" is " + std::to_string(level) + ", past the build list of " +
                       std::to_string(sceneCount) + " scenes, and " + found +
                       ", not a scene of it; going on with build index " + std::to_string(drawn)};
}

SceneChoice MenuSceneToOpen(Store& store, int sceneCount) {
    if (!store.HasKey("lastBuildIndex")) {
        store.WriteTogether([&] {
            store.SetInt("lastBuildIndex", 1);
            store.SetInt("levelNo", 1);
        });
    }
    if (sceneCount < 2) return {-1, "the build list has no level after the boot scene; nothing to open"};
    const int index = store.GetInt("lastBuildIndex");
    if (StoredNumber(store, "lastBuildIndex") && index >= 1 && index < sceneCount) return {index, ""};
    return {1, "stored " + Found(store, "lastBuildIndex") +
                   ", not a level of the build list; opening build index 1"};
}

} // namespace sinkhole
