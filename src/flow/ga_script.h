#pragma once
/// The bridge to the analytics service. The first instance survives every scene load; copies in
/// later scenes remove their whole object, so the level reports always reach the same bridge.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class GAScript : public Component {
public:
    static inline Ref<GAScript> Instance;

    void LevelStart(std::string levelname);
    void LevelFail(std::string levelname);
    void LevelCompleted(std::string levelname);

    void Awake() override;
    static void Reflect(TypeBuilder<GAScript>& t);
};

} // namespace sinkhole
