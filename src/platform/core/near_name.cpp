/*
 * Compares two names by skipping their common start and testing whether the rest agrees after a
 * single edit.
 */
#include "platform/core/near_name.h"

namespace sinkhole {

bool OneEditApart(std::string_view a, std::string_view b) {
    if (a == b) return false;
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    // "form" and "from" part at i = 1: 'o' and 'r' match crosswise, and both tails are "m".
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

} // namespace sinkhole
