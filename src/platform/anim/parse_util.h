#pragma once
// Small helpers shared by the clip and controller readers.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/content_problem.h"

namespace sinkhole::anim_detail {

/// Reports every key of `object` that is not in `known`; false when `object` is not an object.
bool CheckKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
               const std::string& place, ProblemSink& sink);

/// A number at `object[key]` into `out` (left unchanged when absent); false with a problem otherwise.
bool ReadNumber(const nlohmann::json& object, const char* key, float& out, const std::string& place,
                ProblemSink& sink);
bool ReadBool(const nlohmann::json& object, const char* key, bool& out, const std::string& place,
              ProblemSink& sink);
/// A non-empty string.
bool ReadName(const nlohmann::json& object, const char* key, std::string& out, const std::string& place,
              ProblemSink& sink);

/// `a.b` with no dot when `a` is empty.
std::string Join(const std::string& place, std::string_view key);
/// `place[i]`, with `(label)` after it when a label is given.
std::string Index(const std::string& place, size_t i, std::string_view label = {});

} // namespace sinkhole::anim_detail
