#pragma once
/// Sits on a result panel (win or lose) and makes it show alone over the level: when the panel shows,
/// the screens of the run and of its finale give way, whichever are up: the round controller's fight
/// screen (the duel's bars and "TAP TO FIGHT!"), the collector's fill bar (a boss level's fight screen
/// with its bars and shoot controls) and the collector's score display. What the panel itself holds,
/// and the coin total, stay.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class PanelAlone : public Component {
public:
    void OnEnable() override;
    static void Reflect(TypeBuilder<PanelAlone>& t);
};

} // namespace sinkhole
