#pragma once
// Times the passes of a frame on the graphics side. With OpenGL's timer queries (core since 3.3) each
// pass's span is read a few frames later, so measuring never stalls the pipeline; in the measuring mode
// each pass is bracketed by glFinish and timed on the processor instead (exact, but it serialises the
// frame). Needs a current GL context.
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace sinkhole::render {

/// The parts of a frame timed apart, in the order a view draws them.
enum class RenderPass : uint8_t { Shadows, Ground, Opaque, Transparent, WorldSprites, Interface, Count };
inline constexpr int kRenderPassCount = static_cast<int>(RenderPass::Count);

/// Short names for tables and the overlay.
const char* RenderPassName(RenderPass pass);

enum class PassTiming : uint8_t {
    Off,
    Queries, ///< GL_TIME_ELAPSED queries, read back a few frames late
    Finish,  ///< glFinish around each pass, processor clock (only for measuring)
};

using PassMicros = std::array<double, kRenderPassCount>;

class PassTimer {
public:
    PassTimer() = default;
    ~PassTimer();
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    /// Starts a frame: collects the figures of the oldest frame still in flight into `last`.
    void BeginFrame(PassTiming mode);
    void Begin(RenderPass pass);
    void End();
    /// Microseconds per pass of the latest frame whose figures are in (all zero until one is), summed
    /// over the views; and whether they are real measurements.
    const PassMicros& last() const { return last_; }
    bool measured() const { return measured_; }

private:
    static constexpr int kFramesInFlight = 3;
    struct Slot {
        std::vector<unsigned> queries;
        std::vector<RenderPass> passes;
        int used = 0;
    };
    void Collect(Slot& slot);

    PassTiming mode_ = PassTiming::Off;
    std::array<Slot, kFramesInFlight> slots_;
    int frame_ = 0;
    bool open_ = false;
    RenderPass current_ = RenderPass::Shadows;
    std::chrono::steady_clock::time_point started_;
    PassMicros finishing_{};
    PassMicros last_{};
    bool measured_ = false;
};

} // namespace sinkhole::render
