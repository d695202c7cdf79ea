#pragma once
/// Scene values for reflected component fields: parsing JSON into a typed value through a field's
/// declaration (`FieldInfo`), and writing that value into a component. Scenes, prefab overrides,
/// animation clips and scene tweens all configure fields through these, so every one of them accepts
/// the same value forms (see docs/scene-format.md) and reports the same expectations.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/content_problem.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/value.h"

namespace sinkhole {

/// A reference as written in a file (`{"ref": "id", "component": "Type"}`). The scene loader resolves
/// it to a node and a component of the file being loaded (`node`, `component`, -1 for none).
struct RefValue {
    std::string id;                 ///< empty for an explicit `null`
    const TypeInfo* type = nullptr; ///< the type named by "component", if any
    std::string place;              ///< where it was written, for messages
    bool resolved = false;
    int node = -1;
    int component = -1;
};

/// A binding as written: target, optional component type, method and a fixed or field-read argument.
struct BindingValue {
    RefValue target;
    std::string method;
    Value argument;
    bool hasArgumentSource = false;
    RefValue argumentSource;
    /// `argFrom` with `instance`: the single-instance type whose registered instance is read.
    const TypeInfo* argumentInstance = nullptr;
    std::string argumentField;
};

/// A custom field's value, parsed once when its file is compiled and copied into every instance.
struct CustomValue {
    std::shared_ptr<const void> value; ///< of the field's own type (`FieldInfo::makeValue`)
};

/// One parsed field value: the single element of a scalar field, or the elements of a list field.
struct FieldValue {
    using Element = std::variant<bool, int, float, std::string, Vec2, Vec3, Color, Quat, RefValue,
                                 BindingValue, CustomValue>;
    std::vector<Element> elements;
    /// An unset reference or binding, an empty string or an empty list: what a required field must not be.
    bool IsEmpty(const FieldInfo& field) const;
};

/// Parses `value` for `field`. Problems go to `sink` at `place` (or below it, for list elements);
/// nullopt when the value does not fit. Component type names in references and bindings are looked
/// up in `types`. A custom field's value is parsed here, once, into a value of its own type.
std::optional<FieldValue> ParseFieldValue(const FieldInfo& field, const nlohmann::json& value,
                                          const TypeRegistry& types, ProblemSink& sink,
                                          const std::string& place);

/// Turns resolved references into live handles while a value is written.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual HandleId Object(int node) const = 0;
    virtual HandleId ComponentAt(int node, int component) const = 0;
};

/// Writes a parsed value into `target`'s field. References are resolved through `refs`; without one
/// they are left unset.
void WriteFieldValue(Component& target, const FieldInfo& field, const FieldValue& value,
                     const RefResolver* refs);

/// Parses and writes in one step a value that holds no references (clips and tweens use it).
/// Fails with the expectation when the value does not fit; the field is then left unchanged.
Result<Done> SetFieldFromJson(Component& target, const FieldInfo& field, const nlohmann::json& value);

} // namespace sinkhole
