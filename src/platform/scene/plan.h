#pragma once
// The parsed, checked form of one content file: its objects flattened in creation order (depth first,
// prefab contents in place) with every reference resolved to node and component indices, so that
// making copies of it does no name look-ups at all.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/tag.h"
#include "platform/scene/field_value.h"

namespace sinkhole {

struct FieldSetting {
    const FieldInfo* field = nullptr;
    FieldValue value;
};

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldSetting> fields;
    std::string place; ///< where it was declared, for messages about required fields
};

struct NodePlan {
    std::string name;
    TagId tag = kUntagged;
    bool active = true;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int parent = -1;        ///< index of the parent node, -1 for a root of the file
    int firstComponent = 0; ///< index of its first component among all components of the plan
    std::vector<ComponentPlan> components;
    std::string place;
    bool settled = false; ///< its pose is where `sinkhole settle` found it at rest
};

/// What an id names: an object (component -1) or one component of it.
struct IdTarget {
    int node = -1;
    int component = -1;
};

struct Plan {
    std::vector<NodePlan> nodes;
    std::unordered_map<std::string, IdTarget> ids;
    int componentCount = 0;
    /// Numbers the components across nodes; call once the nodes are final.
    void Finalise() {
        componentCount = 0;
        for (NodePlan& n : nodes) {
            n.firstComponent = componentCount;
            componentCount += static_cast<int>(n.components.size());
        }
    }
};

} // namespace sinkhole
