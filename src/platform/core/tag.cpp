/*
 * Gives each tag name a small number through one table shared by the whole program; an id is the
 * name's position in `names`.
 */
#include "platform/core/tag.h"

#include <deque>
#include <unordered_map>

namespace sinkhole {
namespace {
struct TagTable {
    std::deque<std::string> names{"Untagged"};
    std::unordered_map<std::string, TagId> ids{{"Untagged", 0}};
};
TagTable& Table() {
    static TagTable t;
    return t;
}
} // namespace

TagId InternTag(std::string_view name) {
    TagTable& t = Table();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    const auto id = static_cast<TagId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& TagName(TagId id) {
    TagTable& t = Table();
    // An id that was not handed out reads as "Untagged", the entry at 0.
    return id < t.names.size() ? t.names[id] : t.names[0];
}

} // namespace sinkhole
