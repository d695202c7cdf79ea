#pragma once
/// A marker that effect objects of the scenes may carry; it has no fields and no behaviour.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class FxClose : public Component {
public:
    static void Reflect(TypeBuilder<FxClose>& t);
};

} // namespace sinkhole
