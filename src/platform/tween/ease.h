#pragma once
/// Easing curves: the classic published eases by their usual names.
#include <string_view>

namespace sinkhole {

/// Every classic ease. `OutQuad` is the default ease of a tween.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The overshoot of the back eases when none is given.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Optional shape parameters of an ease. `overshoot` drives the back eases (in-out multiplies it by
/// 1.525); for the elastic eases it is the amplitude, taken as 1 when below 1. `period` is the elastic
/// period as a fraction of the duration; 0 means the classic 0.3 (0.45 for in-out).
struct EaseShape {
    float overshoot = kDefaultOvershoot;
    float amplitude = 1;
    float period = 0;
};

/// The eased progress at `t` (0 to 1; values outside are clamped). Ends at 0 and 1 for every ease;
/// back and elastic eases overshoot in between.
float EvaluateEase(Ease ease, float t, const EaseShape& shape = {});

/// The ease of that name (`"OutBack"`, `"inOutSine"`: case does not matter); `OutQuad` for an unknown name.
Ease EaseFromName(std::string_view name);
/// True and `out` set when `name` names an ease.
bool TryEaseFromName(std::string_view name, Ease& out);
/// The usual name of the ease (`"OutBack"`).
const char* EaseName(Ease ease);

} // namespace sinkhole
