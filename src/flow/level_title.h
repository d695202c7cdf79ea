#pragma once
/// The level's title on the screen before and during the run: `Prefix` and the level number that the
/// round controller reports (the stored "Level", 1 when absent), e.g. "LEVEL 3". Written on its first
/// frame; without a round controller the label keeps its text.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Text;

class LevelTitle : public Component {
public:
    Ref<Text> Label;
    std::string Prefix = "LEVEL ";

    void Start() override;
    static void Reflect(TypeBuilder<LevelTitle>& t);
};

} // namespace sinkhole
