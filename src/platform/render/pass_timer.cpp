/*
 * Measures how long each pass of a frame takes, either with GPU timer queries or with the
 * processor clock between two glFinish calls. `BeginFrame` sets the mode and publishes earlier
 * figures, then each pass is wrapped in `Begin` and `End`, one at a time. Queries rotate through
 * three slots, so a slot is read just before it is filled again. A pass may run several times in a
 * frame, and its times are added up.
 */
#include "platform/render/pass_timer.h"

#include "platform/render/gl_api.h"

namespace sinkhole::render {

const char* RenderPassName(RenderPass pass) {
    switch (pass) {
    case RenderPass::Shadows:
        return "shadows";
    case RenderPass::Ground:
        return "ground+holes";
    case RenderPass::Opaque:
        return "opaque";
    case RenderPass::Transparent:
        return "transparent";
    case RenderPass::WorldSprites:
        return "world sprites";
    case RenderPass::Interface:
        return "interface";
    case RenderPass::Count:
        break;
    }
    return "?";
}

// Query objects are reused from frame to frame and freed only here, so the GL context must still
// be current.
PassTimer::~PassTimer() {
    for (Slot& s : slots_)
        if (!s.queries.empty()) glDeleteQueries(static_cast<GLsizei>(s.queries.size()), s.queries.data());
}

void PassTimer::Collect(Slot& slot) {
    // An unused slot leaves `last_` as it was, as in the first three frames of query timing.
    if (slot.used == 0) return;
    PassMicros sum{};
    for (int i = 0; i < slot.used; ++i) {
        // Issued frames ago: the result is normally in, so this rarely waits.
        const uint64_t nanos = gl_api::TimerQueryNanos(slot.queries[static_cast<size_t>(i)]);
        sum[static_cast<size_t>(slot.passes[static_cast<size_t>(i)])] += static_cast<double>(nanos) / 1e3;
    }
    slot.used = 0;
    last_ = sum;
    measured_ = true;
}

void PassTimer::BeginFrame(PassTiming mode) {
    // Without timer queries (WebGL2) the passes go untimed rather than serialised behind glFinish.
    if (mode == PassTiming::Queries && !gl_api::kTimerQueries) mode = PassTiming::Off;
    // Counts pending under the old mode are dropped unread, but their query objects stay for
    // reuse.
    if (mode != mode_) {
        for (Slot& s : slots_)
            s.used = 0;
        measured_ = false;
        last_ = {};
        mode_ = mode;
    }
    if (mode_ == PassTiming::Finish) {
        if (frame_ > 0) {
            last_ = finishing_;
            measured_ = true;
        }
        finishing_ = {};
    } else if (mode_ == PassTiming::Queries) {
        // Frame 3 reads slot 0, which frame 0 filled. Emptying it here is also what makes room for
        // the new frame's passes.
        Collect(slots_[static_cast<size_t>(frame_ % kFramesInFlight)]);
    }
    ++frame_;
}

void PassTimer::Begin(RenderPass pass) {
    current_ = pass;
    open_ = true;
    if (mode_ == PassTiming::Finish) {
        // Waits for earlier work, which would otherwise be charged to this pass.
        glFinish();
        started_ = std::chrono::steady_clock::now();
    } else if (mode_ == PassTiming::Queries) {
        // `BeginFrame` has already advanced `frame_`, so the current slot is one back.
        Slot& s = slots_[static_cast<size_t>((frame_ - 1) % kFramesInFlight)];
        // The pool grows only when a frame needs more queries than before; `queries` and `passes`
        // keep equal lengths.
        if (s.used == static_cast<int>(s.queries.size())) {
            GLuint q = 0;
            glGenQueries(1, &q);
            s.queries.push_back(q);
            s.passes.push_back(pass);
        }
        s.passes[static_cast<size_t>(s.used)] = pass;
        // Elapsed-time queries cannot nest, so `End` must come before the next `Begin`.
        gl_api::BeginTimerQuery(s.queries[static_cast<size_t>(s.used)]);
        ++s.used;
    }
}

void PassTimer::End() {
    // An `End` without a matching `Begin` does nothing.
    if (!open_) return;
    open_ = false;
    if (mode_ == PassTiming::Finish) {
        glFinish();
        finishing_[static_cast<size_t>(current_)] +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started_).count();
    } else if (mode_ == PassTiming::Queries) {
        gl_api::EndTimerQuery();
    }
}

} // namespace sinkhole::render
