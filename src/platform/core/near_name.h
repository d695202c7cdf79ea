#pragma once
/// Suggestions for misspelt names in content messages.
#include <string>
#include <string_view>

namespace sinkhole {

/// True when `b` is `a` with one character inserted, removed or replaced, or two neighbours swapped.
bool OneEditApart(std::string_view a, std::string_view b);

/// "; did you mean 'NAME'?" for the first of `known` one edit away from `given`, else nothing.
template <class Names> std::string DidYouMean(std::string_view given, const Names& known) {
    for (const auto& name : known)
        if (OneEditApart(given, name)) return "; did you mean '" + std::string(name) + "'?";
    return {};
}

} // namespace sinkhole
