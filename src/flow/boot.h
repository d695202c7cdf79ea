#pragma once
/// The two boot components; the scene at build index 0 carries one of them.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

/// Opens the level the player has reached (or the scene drawn last in the endless phase).
class LevelLoader : public Component {
public:
    void Start() override;
    static void Reflect(TypeBuilder<LevelLoader>& t);
};

/// Opens the scene stored in "lastBuildIndex", writing 1 there (and in "levelNo") on the first start.
class MainMenuScript : public Component {
public:
    void Start() override;
    static void Reflect(TypeBuilder<MainMenuScript>& t);
};

} // namespace sinkhole
