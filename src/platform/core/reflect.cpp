// Reflection look-ups, and the small pieces that share them: value names, run-event filters and tags.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/run_event.h"
#include "platform/core/value.h"

namespace sinkhole {

// Names the kind as a phrase with its article, to fit inside a message. The switch has no default,
// so a compiler that warns about unhandled enumerators can point at a kind added without its
// words.
const char* ValueKindName(ValueKind k) {
    switch (k) {
    case ValueKind::None:
        return "no argument";
    case ValueKind::Bool:
        return "a bool";
    case ValueKind::Int:
        return "an int";
    case ValueKind::Float:
        return "a float";
    case ValueKind::String:
        return "a string";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return "?";
}

// For a list field the words describe one element, since `isList` is not seen here.
const char* FieldKindName(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return "a bool";
    case FieldKind::Int:
        return "an integer";
    case FieldKind::Float:
        return "a number";
    case FieldKind::String:
        return "a string";
    case FieldKind::Vector2:
        return "an array of 2 numbers";
    case FieldKind::Vector3:
        return "an array of 3 numbers";
    case FieldKind::Color:
        return "a colour (array of 3 or 4 numbers, or \"#rrggbb[aa]\")";
    case FieldKind::Rotation:
        return "Euler angles (array of 3 numbers)";
    case FieldKind::Object:
        return "an object reference {\"ref\": ID}";
    // A transform is referred to by the ID of its object, so the words match those for Object.
    case FieldKind::TransformRef:
        return "an object reference {\"ref\": ID}";
    case FieldKind::ComponentRef:
        return "a component reference {\"ref\": ID, \"component\": TYPE}";
    case FieldKind::Binding:
        return "a binding {\"target\": ID, \"method\": NAME}";
    // Generic on purpose: what a particular custom field expects is in its `customName`.
    case FieldKind::Custom:
        return "a custom value";
    }
    return "?";
}

// An exact, case-sensitive scan in declaration order, so the first of two equal names wins. The
// pointer goes into `fields` and dangles if that vector grows.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Keeps the address, not a copy, so `info` must outlive the registry, as the static in `TypeOf`
// does. A second type of the same name replaces the first.
void TypeRegistry::Add(const TypeInfo& info) {
    byName_[info.name] = &info;
}

void TypeRegistry::AddRule(std::string rule, NameRule check) {
    rules_[std::move(rule)] = std::move(check);
}

// Null means that no such rule was added. The map's default hash takes no string_view, hence the
// temporary string.
const NameRule* TypeRegistry::FindRule(std::string_view rule) const {
    auto it = rules_.find(std::string(rule));
    return it == rules_.end() ? nullptr : &it->second;
}

void TypeRegistry::AddObjectCalls(std::string rule, ObjectCallsRule calls) {
    objectCalls_[std::move(rule)] = std::move(calls);
}

const ObjectCallsRule* TypeRegistry::FindObjectCalls(std::string_view rule) const {
    auto it = objectCalls_.find(std::string(rule));
    return it == objectCalls_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// The order is that of the hash map, so sort the result where order matters.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_)
        out.push_back(t);
    return out;
}

namespace detail {
std::string DemangledName(const std::type_info& t) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    std::string name = status == 0 && d ? d.get() : t.name();
    // Keeps what follows the last `::`, so `sinkhole::Door` becomes `Door`.
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

// `TypeOf` calls this after `Reflect`, so a type's own method of either name is already there to
// be found and is kept.
void AddBuiltInMethods(TypeInfo& info) {
    if (!info.FindMethod("SetEnabled"))
        info.methods.push_back({"SetEnabled", ValueKind::Bool,
                                [](Component& c, const Value& v) { c.SetEnabled(std::get<bool>(v)); }});
    if (!info.FindMethod("SetActive"))
        info.methods.push_back({"SetActive", ValueKind::Bool, [](Component& c, const Value& v) {
                                    // Acts on the object that holds the component, not on the
                                    // component alone.
                                    c.gameObject().SetActive(std::get<bool>(v));
                                }});
}
} // namespace detail

// Returns copies in the order of `events`, which stay valid when the sink changes.
std::vector<RunEvent> MemoryRunEventSink::OfType(const std::string& type) const {
    std::vector<RunEvent> out;
    for (const RunEvent& e : events)
        if (e.type == type) out.push_back(e);
    return out;
}

} // namespace sinkhole
