#pragma once
/// The progress bar of the run: the share of the road the runner has travelled, from the start of its
/// track to `Finish` (the finish line; the end of the track when unset), written to the fill amount
/// of `Fill` every frame. The finish's place on the track is found once, on the first frame.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Image;

class RoadProgress : public Component {
public:
    Ref<Image> Fill;
    /// Where the road ends for the bar; optional.
    Ref<Transform> Finish;

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<RoadProgress>& t);

private:
    float finishDistance_ = 0; ///< along the runner's track; 0 until known
};

} // namespace sinkhole
