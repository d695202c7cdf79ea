#pragma once
/// How far the player has come and which scene comes next.
///
/// Build index 0 is the boot scene; levels are 1 to N - 1. The first pass plays them in build order
/// with the stored "Level" equal to the build index; once the last one is won, "Level" keeps counting
/// and each next scene is drawn at random from 2 to N - 1 and kept in "ThisLevel".
///
/// Stored values these rules never write (a "Level" below 1 or not an integer, a "ThisLevel" outside
/// the list, a store from a longer build list) never send the game to the boot scene or outside the
/// list: a level number below 1 starts at build index 1, one past the list goes on with the endless
/// phase, and a warning says what was found.
#include <string>

namespace sinkhole {

class Store;
class Random;

/// Chooses the scene that follows a won level and updates "Level" and "ThisLevel".
/// `activeIndex` is the build index of the level just won, `sceneCount` the size of the build list.
/// Winning the last scene of the list while "Level" lags behind (a level opened directly) goes on
/// with the endless phase rather than past the list, with "Level" at N at least, so that the next boot
/// resumes at the drawn scene.
int ChooseNextScene(Store& store, Random& random, int activeIndex, int sceneCount);

/// A scene for a boot component to open, and what was wrong with the stored values, if anything.
struct SceneChoice {
    int scene = 1;       ///< -1 when the build list has no level to open
    std::string warning; ///< empty when the stored values were as the rules write them
};

/// The scene the boot loader opens: the level in progress, or the one drawn last in the endless
/// phase. Draws (and stores in "ThisLevel") a scene when the endless phase names none in the list.
SceneChoice SceneToResume(Store& store, Random& random, int sceneCount);

/// The scene the main menu opens: "lastBuildIndex", written as 1 (with "levelNo") on the first start.
SceneChoice MenuSceneToOpen(Store& store, int sceneCount);

} // namespace sinkhole
