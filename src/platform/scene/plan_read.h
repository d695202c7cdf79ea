#pragma once
/// Reading a compiled scene as it would be built, for rules that span its objects (see
/// `TypeRegistry::AddSceneRule`): where an object stands, what its components' fields hold.
#include <memory>
#include <string_view>

#include "platform/core/component.h"
#include "platform/scene/plan.h"

namespace sinkhole {

/// The world matrix of node `node` as the scene places it: its parents' poses and its own composed.
Mat4 PlannedWorldMatrix(const Plan& plan, int node);

/// A component of the plan's type with the plan's field values written in (defaults elsewhere), made
/// outside any world; its references and bindings stay unset (read those with `PlannedRef`).
std::unique_ptr<Component> PlannedComponent(const ComponentPlan& component);
template <class T> std::unique_ptr<T> PlannedComponentAs(const ComponentPlan& component) {
    return std::unique_ptr<T>(static_cast<T*>(PlannedComponent(component).release()));
}

/// The first component of exactly type `type` on node `node`, or null.
const ComponentPlan* PlannedComponentOf(const Plan& plan, int node, const TypeInfo& type);

/// The resolved reference a field holds (node and component indices, -1 where unset), or null when
/// the field is not set or holds no reference.
const RefValue* PlannedRef(const ComponentPlan& component, std::string_view field);

} // namespace sinkhole
