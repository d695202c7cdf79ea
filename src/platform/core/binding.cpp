/*
 * Carries out the method calls bound in a scene. Invoke finds the target, either one component or
 * each component of an object that declares the method; CallOne then fetches the argument, has
 * ConvertValue fit it to the method's kind and makes the call. Problems are thrown inside
 * RunGuarded, so they are handled there and do not reach whoever raised the binding.
 */
#include "platform/core/binding.h"

#include <stdexcept>

#include "platform/core/component.h"
#include "platform/core/fault.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {

// Returns false and leaves the output untouched when no conversion applies.
bool ConvertValue(const Value& v, ValueKind kind, Value& out) {
    const ValueKind from = KindOf(v);
    if (from == kind) {
        out = v;
        return true;
    }
    // A method without an argument accepts any bound value, which is dropped.
    if (kind == ValueKind::None) {
        out = std::monostate{};
        return true;
    }
    if (kind == ValueKind::Float && from == ValueKind::Int) {
        out = static_cast<float>(std::get<int>(v));
        return true;
    }
    // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (kind == ValueKind::Int && from == ValueKind::Float) {
        out = static_cast<int>(std::get<float>(v));
        return true;
    }
    return false;
}

namespace {
void CallOne(Component& target, const MethodInfo& m, const Binding& b) {
    Value arg = b.argument;
    // Index 0 marks a handle that was never set. Testing the id rather than the resolved pointer
    // makes a source that has since been destroyed a fault, instead of quietly using the fixed
    // argument.
    if (b.argumentSource.id().index != 0 || !b.argumentField.empty()) {
        Component* instance = b.argumentInstance ? b.argumentInstance->instance() : nullptr;
        if (b.argumentInstance && !instance)
            throw MissingReference("binding argument: no " + b.argumentInstance->name + " is registered");
        Component& src = instance ? *instance : *b.argumentSource; // throws when absent
        const FieldInfo* f = src.type().FindField(b.argumentField);
        if (!f || !f->read)
            throw std::runtime_error("binding argument: " + src.type().name + " has no readable field '" +
                                     b.argumentField + "'");
        arg = f->read(src);
    }
    Value converted;
    if (!ConvertValue(arg, m.arg, converted))
        throw std::runtime_error("binding " + target.type().name + "." + m.name + " takes " +
                                 ValueKindName(m.arg) + ", got " + ValueKindName(KindOf(arg)));
    m.invoke(target, converted);
}
} // namespace

void Binding::Invoke() const {
    if (!IsSet()) return;
    const std::string label = "binding " + method;
    // Likewise, a bound component that is gone is reported and does not fall through to the
    // object.
    if (component.id().index != 0) {
        Component* c = component.get();
        // The null check sits inside the guarded call so that its exception is caught there.
        RunGuarded(c, label.c_str(), [&] {
            if (!c) throw MissingReference("bound component is absent");
            const MethodInfo* m = c->type().FindMethod(method);
            if (!m)
                throw std::runtime_error(c->type().name + " has no scene-callable method '" + method + "'");
            CallOne(*c, *m, *this);
        });
        return;
    }
    GameObject* o = object.get();
    if (!o) {
        RunGuarded(nullptr, label.c_str(), [] { throw MissingReference("bound object is absent"); });
        return;
    }
    // Every component of the object that declares the method; the list may change during a call.
    std::vector<Ref<Component>> targets;
    for (auto& c : o->components())
        if (c->type().FindMethod(method)) targets.emplace_back(c.get());
    if (targets.empty()) {
        RunGuarded(nullptr, label.c_str(), [&] {
            throw std::runtime_error("no component on '" + o->name() + "' declares '" + method + "'");
        });
        return;
    }
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        // An earlier call in this loop may have destroyed a later target, so each handle is
        // resolved only when its turn comes.
        if (!c || c->destroyPending()) continue;
        // Each target has its own guard, so one that throws does not stop the rest. FindMethod
        // cannot return null here, as only types declaring the method were collected.
        RunGuarded(c, label.c_str(), [&] { CallOne(*c, *c->type().FindMethod(method), *this); });
    }
}

} // namespace sinkhole
