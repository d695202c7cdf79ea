#pragma once
/// What a score gate shows: its number ("+20", "-10") on its label and a panel coloured by whether it
/// adds or takes, both read from the gate's `Door` on its first frame. So a level sets a gate's points
/// once and the gate looks the part; a gate of 0 counts as adding.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Door;
class Renderer;
class Text;

class GateSign : public Component {
public:
    Ref<Door> Gate;
    Ref<Renderer> Panel;
    Ref<Text> Label;
    Color AddColor{0.2f, 0.55f, 1, 0.45f};
    Color TakeColor{1, 0.25f, 0.2f, 0.45f};

    void Start() override;
    static void Reflect(TypeBuilder<GateSign>& t);
};

} // namespace sinkhole
