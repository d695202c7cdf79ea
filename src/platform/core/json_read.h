#pragma once
/// The one way the program reads JSON text (content, settings, clip files). Every error of the JSON
/// library — a syntax error, a number too large for a double, nesting deeper than `kMaxJsonDepth` —
/// comes back as a place (`line L, column C`) and what was expected there, never as an exception.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace sinkhole {

/// The deepest nesting of arrays and objects a file may have. Shipped content nests less than 20
/// deep; the limit keeps every recursive walk over a document (copies, the scene compiler, the field
/// parsers) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 64;

struct JsonError {
    std::string place;   ///< `line L, column C` (1-based)
    std::string message; ///< what is wrong and what was expected; may quote a few characters of the text
    std::string summary; ///< the same without quoting the text (for files that hold secrets)
};

/// Parses `text`; `comments` allows `//` and `/* */` comments.
Result<nlohmann::json, JsonError> ParseJson(std::string_view text, bool comments = false);
Result<nlohmann::ordered_json, JsonError> ParseOrderedJson(std::string_view text, bool comments = false);

} // namespace sinkhole
