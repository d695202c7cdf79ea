#pragma once
// What one animator keeps while bound: its parts, triggers, event bindings and where it is playing.
// Everything is sized when it binds, so that playing allocates nothing.
#include <memory>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/core/binding.h"
#include "platform/core/handle.h"

namespace sinkhole::anim_detail {

struct PartPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

struct AnimatorRuntime {
    std::shared_ptr<const Controller> controller;
    std::vector<Ref<Transform>> parts; ///< per controller part; unset where the path found nothing
    std::vector<PartPose> fadeFrom;    ///< the pose held when the running cross-fade began
    std::vector<uint8_t> triggers;     ///< per controller trigger, 1 while set
    std::vector<Binding> events;       ///< per clip event of every state, targeting the animated object
    std::vector<int> warned;           ///< ids already reported unknown
    std::vector<uint32_t> segments;    ///< per track of the playing clip, the keys it sampled last
    int state = 0;
    double time = 0;     ///< seconds of the state's clip played (speed applied), not wrapped
    bool entered = true; ///< the state has not advanced yet: events at its start time are due
    bool fading = false;
    float fade = 0, fadeDuration = 0;
    uint32_t generation = 0; ///< counts state changes, so events can stop when a handler jumps
};

} // namespace sinkhole::anim_detail
