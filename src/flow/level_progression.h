#pragma once
/// How far the player has come and which scene comes next.
///
/// Build index 0 is the boot scene; levels are 1 to N - 1. The first pass plays them in build order
/// with the stored "Level" equal to the build index; once the last one is won, "Level" keeps counting
/// and each next scene is drawn at random from 2 to N - 1 and kept in "ThisLevel".
namespace sinkhole {

class Store;
class Random;

/// Chooses the scene that follows a won level and updates "Level" and "ThisLevel".
/// `activeIndex` is the build index of the level just won, `sceneCount` the size of the build list.
int ChooseNextScene(Store& store, Random& random, int activeIndex, int sceneCount);

/// The scene the boot loader opens: the level in progress, or the one drawn last in the endless phase.
int SceneToResume(const Store& store, int sceneCount);

} // namespace sinkhole
