#pragma once
/// Says on the win panel what won the level, as the game knows it when the panel comes up: in a level
/// with a final car, how many batteries the player brought to the duel ("WON WITH 202 BATTERIES");
/// in a level without one, that the boss is down. It sits on the win panel and looks when the panel
/// is shown.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Text;

class WinReason : public Component {
public:
    /// The label that shows the reason; set in the scene.
    Ref<Text> Reason;
    std::string BossDown = "THE BOSS IS DOWN";

    /// The text that fits the level as it is now.
    std::string Pick() const;

    void OnEnable() override;
    static void Reflect(TypeBuilder<WinReason>& t);
};

} // namespace sinkhole
