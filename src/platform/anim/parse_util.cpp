/*
 * Checks and reads single JSON values for the clip and controller parsers, sending each problem to
 * the sink with the place where it was found. The readers write their output only on success, so a
 * caller's default survives a bad value. They differ on an absent key: ReadNumber and ReadBool
 * accept it, ReadName reports it. Callers that must tell absent from present test contains
 * themselves.
 */
#include "platform/anim/parse_util.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/anim/anim_parse.h"
#include "platform/core/json_number.h"
#include "platform/core/json_read.h"
#include "platform/core/near_name.h"

namespace sinkhole::anim_detail {

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on chains of operator+ here.
std::string Join(const std::string& place, std::string_view key) {
    std::string s = place;
    if (!s.empty()) s.push_back('.');
    s.append(key);
    return s;
}

// Index("states", 2) gives states[2], and with the label Run it gives states[2](Run).
std::string Index(const std::string& place, size_t i, std::string_view label) {
    std::string s = place;
    s.push_back('[');
    s.append(std::to_string(i));
    s.push_back(']');
    if (!label.empty()) {
        s.push_back('(');
        s.append(label);
        s.push_back(')');
    }
    return s;
}

bool CheckKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
               const std::string& place, ProblemSink& sink) {
    if (!object.is_object()) {
        // An empty place means the document itself, which has no key to name.
        sink.Add(place.empty() ? "file" : place, "expected an object { ... }");
        return false;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        // An unknown key is reported but does not make the result false, so the caller still reads
        // the keys it knows and can report their problems too.
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        std::string list;
        for (std::string_view k : known) {
            if (!list.empty()) list += ", ";
            list += k;
        }
        sink.Add(Join(place, it.key()),
                 "unknown key '" + it.key() + "'; expected one of: " + list + DidYouMean(it.key(), known));
    }
    return true;
}

bool ReadNumber(const nlohmann::json& object, const char* key, float& out, const std::string& place,
                ProblemSink& sink) {
    auto it = object.find(key);
    // True here means nothing was wrong, not that a value was read.
    if (it == object.end()) return true;
    const std::optional<float> f = FloatFrom(*it);
    if (!f) {
        sink.Add(Join(place, key), std::string("expected a number from ") + kFloatRange +
                                       (it->is_number() ? ", got " + it->dump() : std::string()));
        return false;
    }
    out = *f;
    return true;
}

bool ReadBool(const nlohmann::json& object, const char* key, bool& out, const std::string& place,
              ProblemSink& sink) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) {
        sink.Add(Join(place, key), "expected true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadName(const nlohmann::json& object, const char* key, std::string& out, const std::string& place,
              ProblemSink& sink) {
    auto it = object.find(key);
    // The order matters: get_ref throws when the value is not a string, so the type is tested
    // first.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        sink.Add(Join(place, key),
                 it == object.end() ? "missing; expected a non-empty string" : "expected a non-empty string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Judges the text alone and never touches the disk, so a path that passes may still name no file.
bool IsContentRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.size() > 1 && path[1] == ':') return false; // a drive letter
    size_t start = 0;
    // The test is <= so that a trailing slash is caught. For "anim/", size 5, the second round
    // starts at 5 and sees an empty part. For "anim/run", size 8, start becomes 9 after the last
    // part and the loop ends.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // Whole parts are compared, so "../run" and "anim//run" are refused while a name such as
        // "a..b" passes.
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Each empty result comes with a problem in the sink, and GetClip relies on that to tell a failed
// read from a clip.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, ProblemSink& sink) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        sink.Add("file", "cannot be read (missing?); expected a JSON file at " + file.generic_string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Comments are allowed as in every content file, so that what `sinkhole check` reads loads too.
    auto doc = ParseJson(text.str(), /*comments=*/true);
    if (doc) return std::move(doc).value();
    sink.Add(doc.error().place, "not valid JSON (" + doc.error().message + ")");
    return std::nullopt;
}

} // namespace sinkhole::anim_detail
