/*
 * Plays one tween described by scene data. The parsers turn JSON values into enum fields, and Play
 * has Make build the tween for the chosen kind, then applies ease, delay, loops and the completion
 * bindings. The handle is kept in `tween_`, through which Kill and the next Play end the running
 * tween. The world must have its tween module installed before Play runs, or Play logs an error
 * and does nothing.
 */
#include "platform/tween/scene_tween.h"

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sinkhole {
namespace {

struct KindName {
    SceneTweenKind kind;
    const char* name;
};
// A new kind needs an entry here, its name in ParseKind's failure text and a case in Make.
constexpr KindName kKinds[] = {
    {SceneTweenKind::Position, "position"}, {SceneTweenKind::LocalPosition, "localPosition"},
    {SceneTweenKind::Rotation, "rotation"}, {SceneTweenKind::LocalRotation, "localRotation"},
    {SceneTweenKind::Scale, "scale"},       {SceneTweenKind::Field, "field"},
};

// Names match with exact case, so "Position" is refused although ease names ignore case. On
// failure the field keeps its value.
Result<Done> ParseKind(void* field, const nlohmann::json& v) {
    if (v.is_string())
        for (const KindName& k : kKinds)
            if (v.get<std::string>() == k.name) {
                *static_cast<SceneTweenKind*>(field) = k.kind;
                return Done{};
            }
    return Fail(
        "one of \"position\", \"localPosition\", \"rotation\", \"localRotation\", \"scale\", \"field\"");
}

// Unknown ease names fall back to OutQuad, as everywhere; only a value that is no name is refused.
Result<Done> ParseEase(void* field, const nlohmann::json& v) {
    if (!v.is_string()) return Fail("an ease name such as \"OutBack\"");
    *static_cast<Ease*>(field) = EaseFromName(v.get<std::string>());
    return Done{};
}

// A value that is not a string equals none of these literals and so ends in the failure as well.
// Just the two spellings of each name pass: "YOYO" is refused.
Result<Done> ParseLoopType(void* field, const nlohmann::json& v) {
    if (v == "Restart" || v == "restart")
        *static_cast<LoopType*>(field) = LoopType::Restart;
    else if (v == "Yoyo" || v == "yoyo")
        *static_cast<LoopType*>(field) = LoopType::Yoyo;
    else
        return Fail("\"Restart\" or \"Yoyo\"");
    return Done{};
}

} // namespace

void SceneTween::Reflect(TypeBuilder<SceneTween>& t) {
    t.Name("SceneTween")
        .Field("target", &SceneTween::target)
        .CustomField("kind", &SceneTween::kind, "a tween kind", ParseKind)
        .Field("end", &SceneTween::end)
        .Field("duration", &SceneTween::duration)
        .CustomField("ease", &SceneTween::ease, "an ease name", ParseEase)
        .Field("delay", &SceneTween::delay)
        .Field("loops", &SceneTween::loops)
        .CustomField("loopType", &SceneTween::loopType, "a loop type", ParseLoopType)
        .Field("playOnStart", &SceneTween::playOnStart)
        .Field("ignoreTimeScale", &SceneTween::ignoreTimeScale)
        .Field("from", &SceneTween::from)
        .Field("component", &SceneTween::component)
        .Field("field", &SceneTween::field)
        .Field("onComplete", &SceneTween::onComplete)
        .Method("Play", &SceneTween::Play)
        .Method("Kill", &SceneTween::Kill);
}

void SceneTween::Start() {
    if (playOnStart) Play();
}

void SceneTween::Kill() {
    tween_.Kill();
}

void SceneTween::Play() {
    Tweens* tweens = world().Find<Tweens>();
    if (!tweens) {
        world().log.Error("SceneTween on '" + gameObject().name() +
                          "': this world has no tween module; call InstallTweens(world) when setting it up");
        return;
    }
    // A target the scene set but that is gone is a fault of the caller (the barrier reports it).
    GameObject& object = target.id().IsNull() ? gameObject() : *target;
    // Without this, a second Play would leave the earlier tween writing to its target beside the
    // new one, with no handle left to stop it.
    tween_.Kill();
    Tween t = Make(*tweens, object);
    // Make has logged the reason when it returns an empty handle. The earlier tween is already
    // ended by then.
    if (!t.IsActive()) return;
    t.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType).SetUpdate(ignoreTimeScale);
    // Swaps the ends and writes the start at once, even when a delay is set: an object at x = 2
    // with `end` x = 5 jumps to 5 here and later runs back to 2.
    if (from) t.From();
    // The tween may act on another object and outlive this component, so the callback holds a Ref
    // and checks it instead of capturing `this`.
    t.OnComplete([self = Ref<SceneTween>(this)] {
        if (SceneTween* s = self.get())
            for (const Binding& b : s->onComplete)
                b.Invoke();
    });
    tween_ = t;
}

Tween SceneTween::Make(Tweens& tweens, GameObject& object) {
    Transform& tr = object.transform();
    switch (kind) {
    case SceneTweenKind::Position:
        return TweenPosition(tweens, tr, end, duration);
    case SceneTweenKind::LocalPosition:
        return TweenLocalPosition(tweens, tr, end, duration);
    case SceneTweenKind::Rotation:
        return TweenRotation(tweens, tr, end, duration);
    case SceneTweenKind::LocalRotation:
        return TweenLocalRotation(tweens, tr, end, duration);
    case SceneTweenKind::Scale:
        return TweenLocalScale(tweens, tr, end, duration);
    case SceneTweenKind::Field:
        break;
    }
    // Reached for the Field kind. The first component of that name not about to be destroyed
    // decides: if its field is missing, a list or not a float, the search stops and the error
    // below is logged, even if a second component of the same name follows. The kind check is what
    // makes the casts to `float*` valid. Just `end.x` is used, so an `end` of (3, 7, 9) drives the
    // field to 3.
    for (const auto& c : object.components()) {
        if (c->type().name != component || c->destroyPending()) continue;
        const FieldInfo* f = c->type().FindField(field);
        if (!f || f->kind != FieldKind::Float || f->isList) break;
        // The accessors go through a Ref and look up the field's address on every read and write,
        // instead of keeping a raw pointer into the component.
        Ref<Component> r(c.get());
        return tweens
            .To<float>([r, f] { return *static_cast<float*>(f->address(*r)); },
                       [r, f](float v) { *static_cast<float*>(f->address(*r)) = v; }, end.x, duration)
            .SetTarget(*c);
    }
    world().log.Error("SceneTween on '" + gameObject().name() + "': '" + object.name() +
                      "' has no component '" + component + "' with a float field '" + field + "'");
    return {};
}

void RegisterTweenTypes(TypeRegistry& registry) {
    registry.Add<SceneTween>();
}

} // namespace sinkhole
