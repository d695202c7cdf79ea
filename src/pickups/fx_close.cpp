/*
 * Gives the marker component its type name and no fields.
 */
#include "pickups/fx_close.h"

namespace sinkhole {

void FxClose::Reflect(TypeBuilder<FxClose>& t) {
    t.Name("FxClose");
}

} // namespace sinkhole
