#pragma once
/// Says on the lose panel why the level was lost, as the game knows it when the panel comes up: the
/// robot duel lost for want of batteries, the boss's hammer, a battery toy that took the last
/// batteries, or a saw in the hole. It sits on the lose panel and looks when the panel is shown.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Text;

class LoseReason : public Component {
public:
    /// The label that shows the reason; set in the scene.
    Ref<Text> Reason;
    std::string DuelLost = "THE ENEMY ROBOT HAD MORE POWER";
    std::string BossWon = "THE BOSS KNOCKED YOU OUT";
    std::string OutOfBatteries = "A TOY TOOK YOUR LAST BATTERIES";
    std::string Sawed = "THE SAW GOT YOUR HOLE";

    /// Which of the texts fits the level as it is now.
    const std::string& Pick() const;

    void OnEnable() override;
    static void Reflect(TypeBuilder<LoseReason>& t);
};

} // namespace sinkhole
