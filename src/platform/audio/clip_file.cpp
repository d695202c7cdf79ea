// Clip files: names, lengths and synthesis recipes of the clips a game may play.
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/json_number.h"
#include "platform/core/json_read.h"
#include "platform/core/near_name.h"

namespace sinkhole {

namespace {
// Joins file, place and expectation into one line, such as "clips.json:/clips/2/name: expected a
// non-empty string".
std::string Problem(const std::string& file, const std::string& place, const std::string& expected) {
    return file + ":" + place + ": " + expected;
}
} // namespace

// Entries are added to `audio` as they pass, so a failure at entry 3 returns with entries 0 to 2
// already added.
Result<Done> LoadClips(Audio& audio, std::string_view text, const std::string& file) {
    const Result<nlohmann::json, JsonError> parsed = ParseJson(text);
    if (!parsed)
        return Fail(Problem(file, parsed.error().place, "expected JSON text: " + parsed.error().message));
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("clips") || !doc.at("clips").is_array())
        return Fail(Problem(file, "/", "expected an object with an array \"clips\""));
    const nlohmann::json& clips = doc.at("clips");
    for (size_t i = 0; i < clips.size(); ++i) {
        const nlohmann::json& c = clips[i];
        const std::string place = "/clips/" + std::to_string(i);
        if (!c.is_object()) return Fail(Problem(file, place, "expected a clip object"));
        // Indexing a const JSON object needs the key to exist, so `contains` has to be tested
        // first.
        if (!c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty())
            return Fail(Problem(file, place + "/name", "expected a non-empty string"));
        // A missing length and one that FloatFrom cannot convert both end up empty here and share
        // one message; the length has no default.
        const std::optional<float> length = c.contains("length") ? FloatFrom(c["length"]) : std::nullopt;
        if (!length || *length < 0)
            return Fail(Problem(file, place + "/length", "expected a number of seconds, from 0 to 3.4e38"));
        AudioClip clip;
        clip.name = c["name"].get<std::string>();
        clip.length = *length;
        if (c.contains("recipe")) {
            if (!c["recipe"].is_object()) return Fail(Problem(file, place + "/recipe", "expected an object"));
            // The recipe is copied out of the parsed document, which dies with this call. Only its
            // being an object is checked here; its keys are read in Synthesize.
            clip.recipe = std::make_shared<const nlohmann::json>(c["recipe"]);
        }
        // A name that is already known replaces that clip and keeps its id, so the last of two
        // entries with the same name wins.
        audio.AddClip(std::move(clip));
    }
    return Done{};
}

Result<Done> LoadClipFile(Audio& audio, const std::string& path) {
    std::ifstream in(path);
    if (!in) return Fail(Problem(path, "0", "cannot open the clip file"));
    std::stringstream text;
    text << in.rdbuf();
    return LoadClips(audio, text.str(), path);
}

// The names are copied when this is called, so load the clips first: the rule does not see clips
// added later. The lambda shares ownership of the set, which keeps it alive as long as the rule.
void AddSoundClipRule(TypeRegistry& registry, const Audio& audio, const std::string& clipFile) {
    auto names = std::make_shared<std::set<std::string>>();
    for (ClipId id = 0; static_cast<size_t>(id) < audio.clipCount(); ++id)
        names->insert(audio.clip(id)->name);
    registry.AddRule(
        kSoundClipRule,
        [names, clipFile](const std::string&, const std::string& name) -> Result<Done, ContentProblem> {
            if (names->count(name)) return Done{};
            return Fail(ContentProblem{"",
                                       "",
                                       "no sound clip named '" + name + "' in " + clipFile +
                                           "; expected one of its clips or null" + DidYouMean(name, *names),
                                       {}});
        });
}

// `field` must point at a SoundClip. Null is stored as an empty name, and a value of another type
// leaves the field unchanged.
CustomParser SoundClipParser() {
    return [](void* field, const nlohmann::json& v) -> Result<Done> {
        auto& clip = *static_cast<SoundClip*>(field);
        if (v.is_null())
            clip.name.clear();
        else if (v.is_string())
            clip.name = v.get<std::string>();
        else
            return Fail("a clip name (string) or null");
        return Done{};
    };
}

CustomParser SoundClipListParser() {
    return [](void* field, const nlohmann::json& v) -> Result<Done> {
        if (!v.is_array()) return Fail("an array of clip names");
        // Filled aside and moved in only after the last element passes, so a bad element leaves
        // the old list intact. A null keeps its position: ["a", null, "b"] gives three entries,
        // the middle one unnamed.
        std::vector<SoundClip> out;
        for (const auto& e : v) {
            if (e.is_null())
                out.push_back({});
            else if (e.is_string())
                out.push_back({e.get<std::string>()});
            else
                return Fail("an array of clip names (strings or null)");
        }
        *static_cast<std::vector<SoundClip>*>(field) = std::move(out);
        return Done{};
    };
}

} // namespace sinkhole
