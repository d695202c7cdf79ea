/*
 * Answers questions about a compiled plan without building a world: placement comes from chaining
 * node poses, field values from a component made on the spot or from the stored settings. The plan
 * is never changed.
 */
#include "platform/scene/plan_read.h"

namespace sinkhole {

Mat4 PlannedWorldMatrix(const Plan& plan, int node) {
    Mat4 world(1);
    // Nodes come after their parents, so the chain ends at a root; composed from the node upwards.
    for (int i = node; i >= 0; i = plan.nodes[static_cast<size_t>(i)].parent) {
        const NodePlan& n = plan.nodes[static_cast<size_t>(i)];
        const glm::mat3 r = glm::mat3_cast(n.rotation);
        // Equals translation * rotation * scale: a scale.x of 2 doubles only the first column.
        const Mat4 local(Vec4(r[0] * n.scale.x, 0), Vec4(r[1] * n.scale.y, 0), Vec4(r[2] * n.scale.z, 0),
                         Vec4(n.position, 1));
        // Each step moves to an ancestor, whose matrix must apply later and so goes on the left.
        world = local * world;
    }
    return world;
}

// `type->create` is called unchecked, so the type must be creatable.
std::unique_ptr<Component> PlannedComponent(const ComponentPlan& component) {
    std::unique_ptr<Component> c = component.type->create();
    for (const FieldSetting& s : component.fields)
        WriteFieldValue(*c, *s.field, s.value, nullptr);
    return c;
}

const ComponentPlan* PlannedComponentOf(const Plan& plan, int node, const TypeInfo& type) {
    // Lets callers pass an unresolved reference's -1 directly.
    if (node < 0 || static_cast<size_t>(node) >= plan.nodes.size()) return nullptr;
    for (const ComponentPlan& c : plan.nodes[static_cast<size_t>(node)].components)
        if (c.type == &type) return &c;
    return nullptr;
}

const RefValue* PlannedRef(const ComponentPlan& component, std::string_view field) {
    // A field whose first element is another kind, a binding included, also gives null through
    // get_if.
    for (const FieldSetting& s : component.fields)
        if (s.field->name == field && !s.value.elements.empty())
            return std::get_if<RefValue>(&s.value.elements.front());
    return nullptr;
}

} // namespace sinkhole
