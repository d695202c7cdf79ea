#pragma once
/// The autopilot's samples of the runner's track: a point and its right every `kSpacing` world units,
/// each taken from the track the first time the bot looks near it and kept until the track is rebuilt,
/// so that placing things on the road costs a look-up instead of a curve evaluation.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole {
class Track;
}

namespace sinkhole::app {

class RoadSamples {
public:
    static constexpr float kSpacing = 0.5f;
    struct Frame {
        Vec3 position{0};
        Vec3 right{1, 0, 0};
    };
    /// Reads `track` from now on; forgets the samples when it is another track or was rebuilt.
    void Use(const Track& track);
    /// The track's point and right at `distance`, between the two nearest samples.
    Frame At(float distance);

private:
    struct Entry {
        Frame frame;
        bool taken = false;
    };
    const Entry& Sampled(size_t i);
    const Track* track_ = nullptr;
    uint64_t version_ = 0;
    float length_ = 0;
    bool closed_ = false;
    std::vector<Entry> entries_;
};

} // namespace sinkhole::app
