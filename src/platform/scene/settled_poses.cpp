// A scene's poses file: where `sinkhole settle` found its loose items at rest. The poses replace the
// places the scene file gives those items, so that a level starts with its items lying still (and,
// with the physics' settled start, asleep) instead of spending its first seconds settling them.
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "platform/core/json_number.h"
#include "platform/core/json_read.h"
#include "platform/core/output_file.h"
#include "platform/scene/library.h"

namespace sinkhole {
namespace {

using ojson = nlohmann::ordered_json;

// Positions to a micrometre and rotations to a millionth: well within what a body at rest moves by
// in a step, and few enough digits that the file reads and that builds agree on it.
double Rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 1e6) / 1e6;
    return r == 0 ? 0.0 : r; // no "-0"
}

// The poses file as a plain document: its hundreds of keys would make the scene files' ordered form
// (a list searched on every insert) cost milliseconds a load.
std::optional<nlohmann::json> ReadPoses(const std::filesystem::path& file, ProblemSink& sink) {
    const std::optional<std::string> text = ReadContentText(file, sink);
    if (!text) return std::nullopt;
    auto doc = ParseJson(*text, /*comments=*/true);
    if (doc) return std::move(doc).value();
    sink.Add(doc.error().place, "malformed JSON: " + doc.error().message);
    return std::nullopt;
}

std::optional<std::array<float, 4>> Numbers(const nlohmann::json& v, size_t n) {
    std::array<float, 4> out{};
    if (!FloatsFrom(v, std::span(out).first(n))) return std::nullopt;
    return out;
}

} // namespace

std::string HashObjects(const ojson& objects) {
    // FNV-1a over the objects' compact text: the same for any layout or comments of the file.
    uint64_t h = 1469598103934665603ull;
    for (const char c : objects.dump()) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

void ApplySettledPoses(const ContentLibrary& library, CompiledFile& out) {
    const std::string& rel = out.settledFile;
    std::error_code ec;
    ProblemSink scene(out.label, out.warnings);
    if (!std::filesystem::is_regular_file(library.root() / rel, ec))
        return scene.Add("settled",
                         "no poses file '" + rel +
                             "' yet: its items start where the scene places them (run sinkhole settle)");
    ProblemSink sink(rel, out.problems);
    const auto doc = ReadPoses(library.root() / rel, sink);
    if (!doc) return;
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_string() ||
        !doc->contains("poses") || !(*doc)["poses"].is_object())
        return sink.Add("file", "expected {\"objects\": HASH, \"poses\": {PLACE: {\"position\": [x, y, z], "
                                "\"quaternion\": [w, x, y, z]}, ...}}");
    if ((*doc)["objects"].get<std::string>() != out.objectsHash)
        return scene.Add("settled",
                         "'" + rel +
                             "' was settled from other objects than the scene's: its items start where "
                             "the scene places them (run sinkhole settle)");
    std::unordered_map<std::string_view, size_t> byPlace;
    byPlace.reserve(out.plan.nodes.size());
    for (size_t i = 0; i < out.plan.nodes.size(); ++i)
        byPlace.emplace(out.plan.nodes[i].place, i);
    for (auto it = (*doc)["poses"].begin(); it != (*doc)["poses"].end(); ++it) {
        const std::string place = "poses." + it.key();
        const auto node = byPlace.find(it.key());
        if (node == byPlace.end()) {
            sink.Add(place, "no object of the scene is at this place");
            continue;
        }
        const nlohmann::json& pose = it.value();
        const auto position =
            pose.is_object() && pose.contains("position") ? Numbers(pose["position"], 3) : std::nullopt;
        const auto q =
            pose.is_object() && pose.contains("quaternion") ? Numbers(pose["quaternion"], 4) : std::nullopt;
        if (!position || !q || pose.size() != 2) {
            sink.Add(place, "expected {\"position\": [x, y, z], \"quaternion\": [w, x, y, z]}");
            continue;
        }
        const Quat rotation((*q)[0], (*q)[1], (*q)[2], (*q)[3]);
        const float length = glm::length(rotation);
        if (length < 0.5f || length > 1.5f) {
            sink.Add(place + ".quaternion", "expected a rotation: a quaternion of length 1");
            continue;
        }
        NodePlan& n = out.plan.nodes[node->second];
        n.position = {(*position)[0], (*position)[1], (*position)[2]};
        n.rotation = rotation / length;
        n.settled = true;
    }
}

Result<Done> WriteSettledPoses(const std::filesystem::path& file, const std::string& scene,
                               const std::string& objectsHash, const std::vector<SettledPose>& poses) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ostringstream out;
    out << "// Where the loose items of the scene \"" << scene
        << "\" come to rest: written by `sinkhole settle`.\n"
        << "// Each pose is local to the item's parent; the scene's own places stand for any item not "
           "listed.\n"
        << "{\n  \"objects\": \"" << objectsHash << "\",\n  \"poses\": {";
    for (size_t i = 0; i < poses.size(); ++i) {
        const SettledPose& p = poses[i];
        ojson pose = ojson::object();
        pose["position"] =
            ojson::array({Rounded(p.position.x), Rounded(p.position.y), Rounded(p.position.z)});
        pose["quaternion"] = ojson::array(
            {Rounded(p.rotation.w), Rounded(p.rotation.x), Rounded(p.rotation.y), Rounded(p.rotation.z)});
        out << (i ? ",\n" : "\n") << "    " << ojson(p.place).dump() << ": " << pose.dump();
    }
    out << "\n  }\n}\n";
    // Whole or not at all: a poses file cut short would be content that does not load.
    return WriteWholeFile(file, out.str());
}

} // namespace sinkhole
