#pragma once
/// The one declaration of each component type: its name, its execution order, its scene fields and
/// the methods that scenes may call. The scene loader, the validator and the bindings all read it.
///
/// A component type declares itself with a static member
///     static void Reflect(TypeBuilder<MyComponent>& t);
/// defined in its .cpp, and is made known to scene files by `TypeRegistry::Add<MyComponent>()`.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/content_problem.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/core/value.h"

namespace sinkhole {

class Component;
class GameObject;
struct Plan;
class Transform;
struct Binding;
struct TypeInfo;
template <class T> const TypeInfo& TypeOf();

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Color,
    Rotation,
    Object,
    TransformRef,
    ComponentRef,
    Binding,
    Custom
};
const char* FieldKindName(FieldKind k);

/// Parses a scene value into a field of a custom type; fails with the expectation. On success it
/// writes the whole field, so the result does not depend on what the field held before.
using CustomParser = std::function<Result<Done>(void* field, const nlohmann::json& value)>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool isList = false;
    /// Left empty by a scene, this is reported by `sinkhole check`.
    bool required = false;
    const TypeInfo* refType = nullptr; ///< component type of a ComponentRef
    std::string customName;            ///< what a Custom field expects, for messages
    /// The content rule that the names in this field must pass (`TypeRegistry::AddRule`): set by `Rule`,
    /// and for custom fields their `customName` ("a sound clip name"). Empty for none.
    std::string rule;
    CustomParser parse; ///< for Custom fields
    /// For Custom fields: a default value of the field's type (what `parse` fills once when a scene is
    /// compiled) and the copy of such a value into a component's field (at every instantiation).
    std::function<std::shared_ptr<void>()> makeValue;
    std::function<void(void* field, const void* value)> assignValue;
    std::function<void*(Component&)> address;
    // For lists: the element count, a resize, and the address of element i.
    std::function<size_t(void*)> listSize;
    std::function<void(void*, size_t)> listResize;
    std::function<void*(void*, size_t)> listAt;
    /// Reads a scalar field as a method argument (bool, int, float, string fields).
    std::function<Value(Component&)> read;
};

struct MethodInfo {
    std::string name;
    ValueKind arg = ValueKind::None;
    std::function<void(Component&, const Value&)> invoke;
};

/// Bit per overridable callback, so that the world lists only components that have one.
enum CallbackBits : uint32_t {
    kHasFixedUpdate = 1,
    kHasUpdate = 2,
    kHasLateUpdate = 4,
};

struct TypeInfo {
    std::string name;
    int order = 0;
    uint32_t callbacks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// For a single-instance type: its registered instance, or null when there is none. Bindings
    /// read arguments from it (`argFrom` with `instance`).
    std::function<Component*()> instance;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

namespace detail {
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Elem = T; };

template <class F>
constexpr bool kIsScalarKnown =
    std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
    std::is_same_v<F, std::string> || std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> ||
    std::is_same_v<F, Color> || std::is_same_v<F, Quat> || std::is_same_v<F, Binding> || IsRef<F>::value;

template <class F> void DescribeScalar(FieldInfo& f) {
    if constexpr (std::is_same_v<F, bool>)
        f.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<F, int>)
        f.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<F, float>)
        f.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<F, std::string>)
        f.kind = FieldKind::String;
    else if constexpr (std::is_same_v<F, Vec2>)
        f.kind = FieldKind::Vector2;
    else if constexpr (std::is_same_v<F, Vec3>)
        f.kind = FieldKind::Vector3;
    else if constexpr (std::is_same_v<F, Color>)
        f.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<F, Quat>)
        f.kind = FieldKind::Rotation;
    else if constexpr (std::is_same_v<F, Binding>)
        f.kind = FieldKind::Binding;
    else if constexpr (IsRef<F>::value) {
        using Target = typename IsRef<F>::Target;
        if constexpr (std::is_same_v<Target, GameObject>)
            f.kind = FieldKind::Object;
        else if constexpr (std::is_same_v<Target, Transform>)
            f.kind = FieldKind::TransformRef;
        else {
            f.kind = FieldKind::ComponentRef;
            f.refType = &TypeOf<Target>();
        }
    } else
        static_assert(sizeof(F) == 0, "unsupported field type: use CustomField");
}
} // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeBuilder& Name(std::string name) {
        info_.name = std::move(name);
        return *this;
    }
    /// Execution order within each kind of callback: lower runs first, 0 by default.
    TypeBuilder& Order(int order) {
        info_.order = order;
        return *this;
    }
    /// A scene-set field: scalars, vectors, colours, rotations, references, bindings and lists of them.
    template <class F> TypeBuilder& Field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        if constexpr (detail::IsVector<F>::value) {
            using E = typename detail::IsVector<F>::Elem;
            detail::DescribeScalar<E>(f);
            f.isList = true;
            f.listSize = [](void* v) { return static_cast<F*>(v)->size(); };
            f.listResize = [](void* v, size_t n) { static_cast<F*>(v)->resize(n); };
            f.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
        } else {
            detail::DescribeScalar<F>(f);
            if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                          std::is_same_v<F, std::string>)
                f.read = [member](Component& c) -> Value { return Value(static_cast<T&>(c).*member); };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// A field of a type of its own (an ease name, an enum): `parse` turns the scene value into it.
    /// A field of an enumeration read from one of the given names; `"A" or "B"` is what a scene is told.
    template <class E>
    TypeBuilder& EnumField(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names) {
        std::string expects;
        for (size_t k = 0; k < names.size(); ++k)
            expects += (k == 0 ? "\"" : k + 1 == names.size() ? " or \"" : ", \"") + names[k].first + "\"";
        return CustomField(
            std::move(name), member, expects,
            [names = std::move(names), expects](void* field, const nlohmann::json& v) -> Result<Done> {
                for (const auto& [text, value] : names)
                    if (v == text) {
                        *static_cast<E*>(field) = value;
                        return Done{};
                    }
                return Fail(expects);
            });
    }
    template <class F>
    TypeBuilder& CustomField(std::string name, F T::*member, std::string expects, CustomParser parse) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldKind::Custom;
        f.customName = std::move(expects);
        f.rule = f.customName;
        f.parse = std::move(parse);
        f.makeValue = []() -> std::shared_ptr<void> { return std::make_shared<F>(); };
        f.assignValue = [](void* field, const void* value) {
            *static_cast<F*>(field) = *static_cast<const F*>(value);
        };
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// Declares the type a single instance kept in `registered` (its static field), so that a binding
    /// in any file can read an argument from a field of whichever instance is registered at the
    /// moment of the call.
    TypeBuilder& SingleInstance(Ref<T>* registered) {
        info_.instance = [registered]() -> Component* { return registered->get(); };
        return *this;
    }
    /// The names the last declared field holds must pass the registry's rule of that name (a controller
    /// file that loads, a known sound clip): `sinkhole check` and the loader refuse the same files.
    TypeBuilder& Rule(std::string rule) {
        if (!info_.fields.empty()) info_.fields.back().rule = std::move(rule);
        return *this;
    }
    /// Marks the last declared field as one the scene must set.
    TypeBuilder& Required() {
        if (!info_.fields.empty()) info_.fields.back().required = true;
        return *this;
    }
    /// A method that scene bindings (buttons, clip events, tween completions) may call.
    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), ValueKind::None,
                                 [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A> TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        ValueKind kind;
        if constexpr (std::is_same_v<Arg, bool>)
            kind = ValueKind::Bool;
        else if constexpr (std::is_same_v<Arg, int>)
            kind = ValueKind::Int;
        else if constexpr (std::is_same_v<Arg, float>)
            kind = ValueKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>)
            kind = ValueKind::String;
        else
            static_assert(sizeof(Arg) == 0,
                          "scene-callable methods take nothing, bool, int, float or string");
        info_.methods.push_back({std::move(name), kind, [fn](Component& c, const Value& v) {
                                     (static_cast<T&>(c).*fn)(std::get<Arg>(v));
                                 }});
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};
std::string DemangledName(const std::type_info& t);
/// Scene-callable methods every component type has: `SetEnabled(bool)` switches the component on or
/// off, `SetActive(bool)` its object (so a binding, a clip event or a tween's completion can switch on
/// what waits disabled or hidden). A type that declares a method of either name keeps its own.
void AddBuiltInMethods(TypeInfo& info);
} // namespace detail

/// The declaration of `T`, built once on first use.
template <class T> const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = detail::DemangledName(typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        i.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (detail::HasReflect<T>) {
            TypeBuilder<T> b(i);
            T::Reflect(b);
        }
        detail::AddBuiltInMethods(i);
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            i.callbacks |= kHasFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) i.callbacks |= kHasUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
            i.callbacks |= kHasLateUpdate;
        return i;
    }();
    return info;
}

/// Checks one name a field holds against the content (and what else the game loads). Fails with what was
/// expected, or, when the name is a file that does not load, with that file's failure
/// (`DependentProblem`); the caller gives the problem its file and place.
using NameRule =
    std::function<Result<Done, ContentProblem>(const std::string& contentRoot, const std::string& name)>;

/// A call that a file named in a field makes on the object holding the field, as an animation clip's
/// event calls a method of the object that plays it; `origin` says where the file makes it.
struct ObjectCall {
    std::string method;
    Value argument;
    std::string origin;
};
/// The calls the file `name` makes on its object; none when it makes none or does not load (its rule
/// reports that).
using ObjectCallsRule =
    std::function<std::vector<ObjectCall>(const std::string& contentRoot, const std::string& name)>;

/// A rule over a whole compiled scene, whose objects it reads as they would be built (with
/// platform/scene/plan_read.h): for what spans objects, such as a runner's track reaching its finish
/// line. It reports into `sink` (the scene's file); the loader and `sinkhole check` run the same rules.
using SceneRule = std::function<void(const Plan& scene, ProblemSink& sink)>;

/// Component types that scene files may name, and the rules that the names in their fields must pass.
class TypeRegistry {
public:
    template <class T> void Add() { Add(TypeOf<T>()); }
    void Add(const TypeInfo& info);
    const TypeInfo* Find(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;
    /// A rule that scene values of fields marked with `rule` must pass; replaces one of that name. A rule
    /// no one added is not checked (bare registries of tests).
    void AddRule(std::string rule, NameRule check);
    const NameRule* FindRule(std::string_view rule) const;
    /// For fields marked with `rule`: the calls the files they name make on their object, which the
    /// scene's objects must be able to take (replaces one of that name).
    void AddObjectCalls(std::string rule, ObjectCallsRule calls);
    const ObjectCallsRule* FindObjectCalls(std::string_view rule) const;
    /// A rule every scene must pass once its own problems are none.
    void AddSceneRule(SceneRule rule) { sceneRules_.push_back(std::move(rule)); }
    const std::vector<SceneRule>& sceneRules() const { return sceneRules_; }

private:
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::unordered_map<std::string, NameRule> rules_;
    std::unordered_map<std::string, ObjectCallsRule> objectCalls_;
    std::vector<SceneRule> sceneRules_;
};

} // namespace sinkhole
