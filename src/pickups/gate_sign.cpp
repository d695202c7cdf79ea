/*
 * Writes a gate's points to its label and panel once, so a later change of the points isn't shown.
 */
#include "pickups/gate_sign.h"

#include "pickups/door.h"
#include "platform/core/format.h"
#include "platform/render/renderer.h"
#include "platform/ui/components.h"

namespace sinkhole {

void GateSign::Reflect(TypeBuilder<GateSign>& t) {
    t.Name("GateSign")
        .Field("Gate", &GateSign::Gate)
        .Required()
        .Field("Panel", &GateSign::Panel)
        .Required()
        .Field("Label", &GateSign::Label)
        .Required()
        .Field("AddColor", &GateSign::AddColor)
        .Field("TakeColor", &GateSign::TakeColor);
}

void GateSign::Start() {
    const float points = Gate->Points;
    const bool adds = points >= 0;
    // A negative number brings its own minus sign, so only the plus has to be added.
    Label->SetText((adds ? "+" : "") + FloatToText(points));
    Panel->SetColor(adds ? AddColor : TakeColor);
}

} // namespace sinkhole
