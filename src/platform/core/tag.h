#pragma once
/// Object tags, interned once so that trigger rules compare numbers, not strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace sinkhole {

using TagId = uint16_t;
/// The id of a tag name; new names get the next id. "Untagged" is always 0.
TagId InternTag(std::string_view name);
const std::string& TagName(TagId id);
constexpr TagId kUntagged = 0;

} // namespace sinkhole
