#pragma once
// What a tween writes: a driver turns the progress of one loop into a value and hands it to a setter.
// Private to the tween module.
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace sinkhole::tween_detail {

struct EaseSpec {
    Ease ease = Ease::OutQuad;
    EaseShape shape;
};

float Mix(float a, float b, float t);
Vec2 Mix(Vec2 a, Vec2 b, float t);
Vec3 Mix(Vec3 a, Vec3 b, float t);
Color Mix(Color a, Color b, float t);
/// Spherical, the shortest way; `t` may leave 0 to 1 (overshooting eases).
Quat Mix(Quat a, Quat b, float t);

class Driver {
public:
    virtual ~Driver() = default;
    /// Reads the start value (on the tween's first update; a from-tween has its start already).
    virtual void ReadStart() = 0;
    /// Turns the tween into a from-tween: reads the current value as the end, writes the start at once.
    virtual void MakeFrom() = 0;
    /// Writes the value at `fraction` (0 to 1) of one loop.
    virtual void Apply(float fraction, const EaseSpec& ease) = 0;
};

/// From a start to an end through the ease.
template <class T> class ValueDriver final : public Driver {
public:
    ValueDriver(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void ReadStart() override {
        if (!fixedStart_) start_ = get_();
    }
    void MakeFrom() override {
        const T current = get_();
        start_ = end_;
        end_ = current;
        fixedStart_ = true;
        set_(start_);
    }
    void Apply(float fraction, const EaseSpec& e) override {
        set_(Mix(start_, end_, EvaluateEase(e.ease, fraction, e.shape)));
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_;
    bool fixedStart_ = false;
};

/// A driver that moves from the value its tween starts at (punch, shake, jump): it reads that value
/// on the first update and has no from-form.
class FromStartDriver : public Driver {
public:
    void ReadStart() final { start_ = get_(); }
    void MakeFrom() final {}

protected:
    FromStartDriver(std::function<Vec3()> get, std::function<void(Vec3)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    std::function<Vec3()> get_;
    std::function<void(Vec3)> set_;
    Vec3 start_{0};
};

/// Through a list of offsets from the start (punch, shake): segment i runs from offset i − 1 (zero for
/// the first) to offset i, each segment eased on its own.
class PathDriver final : public FromStartDriver {
public:
    /// `ends` are the segments' end times as fractions of the loop, rising to 1.
    PathDriver(std::function<Vec3()> get, std::function<void(Vec3)> set, std::vector<Vec3> offsets,
               std::vector<float> ends, bool snapping);
    void Apply(float fraction, const EaseSpec& e) override;

private:
    std::vector<Vec3> offsets_;
    std::vector<float> ends_;
    bool snapping_;
};

/// A jump: x and z straight to the end, y on arcs of the given height plus the straight rise.
class JumpDriver final : public FromStartDriver {
public:
    JumpDriver(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float height, int jumps)
        : FromStartDriver(std::move(get), std::move(set)), end_(end), height_(height),
          jumps_(jumps < 1 ? 1 : jumps) {}
    void Apply(float fraction, const EaseSpec& e) override;

private:
    Vec3 end_;
    float height_;
    int jumps_;
};

/// Segment end times: with `growing`, lengths in proportion to 1, 2, … n; else equal.
std::vector<float> SegmentEnds(int segments, bool growing);
/// The segment count of punches and shakes: max(2, int(vibrato × duration)).
int SegmentCount(int vibrato, float duration);

} // namespace sinkhole::tween_detail
