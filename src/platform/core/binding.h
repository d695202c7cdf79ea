#pragma once
/// A call that a scene binds to a button press, a clip event or a tween's completion: a target
/// component (or every component of a target object that declares the method), a method name, and
/// an argument that is fixed or read at the moment of the call from a field of a component: one the
/// scene names, or the registered instance of a single-instance type.
#include <string>

#include "platform/core/handle.h"
#include "platform/core/value.h"

namespace sinkhole {

class World;
struct TypeInfo;

struct Binding {
    Ref<GameObject> object;
    Ref<Component> component;
    std::string method;
    Value argument;
    /// When set, the argument is read from this component's field at call time.
    Ref<Component> argumentSource;
    /// When set (and `argumentSource` is not), the argument is read from the registered instance of
    /// this single-instance type at call time.
    const TypeInfo* argumentInstance = nullptr;
    std::string argumentField;

    bool IsSet() const { return !method.empty(); }
    /// Calls the bound method behind the fault barrier; an absent target or a method the target
    /// does not declare is a fault of the scene, logged and counted.
    void Invoke() const;
};

/// Converts `v` to `kind` where the conversion is lossless or customary (int to float, float to int
/// cut toward zero); nullopt when it is not.
bool ConvertValue(const Value& v, ValueKind kind, Value& out);

} // namespace sinkhole
