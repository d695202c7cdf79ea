#pragma once
/// A plain argument of a scene-called method: nothing, a bool, an int, a float or a string.
#include <string>
#include <variant>

namespace sinkhole {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class ValueKind { None, Bool, Int, Float, String };
inline ValueKind KindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* ValueKindName(ValueKind k);

} // namespace sinkhole
