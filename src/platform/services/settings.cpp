// settings.json: reading with one-line reports, and atomic writes that keep unknown keys.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/file_sync.h"
#include "platform/core/json_read.h"
#include "platform/core/output_file.h"
#include "platform/services/services.h"

namespace sinkhole {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Each reader leaves `out` alone when the key is absent and returns what was expected when the value
// has the wrong type. Messages name the key, never the value: the file holds the secret key.
using Problem = std::optional<std::string>;

// `path` is the section prefix for the message: "adverts." and "enabled" give "adverts.enabled:
// expected true or false". The type check is strict, so 1 or "true" is refused.
Problem ReadBool(const Json& section, const char* key, const std::string& path, bool& out) {
    auto it = section.find(key);
    if (it == section.end()) return std::nullopt;
    if (!it->is_boolean()) return path + key + ": expected true or false";
    out = it->get<bool>();
    return std::nullopt;
}

Problem ReadSeconds(const Json& section, const char* key, const std::string& path, double& out) {
    auto it = section.find(key);
    if (it == section.end()) return std::nullopt;
    // 30 and 2.5 both pass, and so does 0, which means no wait between adverts. The type test
    // comes first because `get<double>` throws on a string.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0)
        return path + key + ": expected a number of seconds, 0 or more";
    out = it->get<double>();
    return std::nullopt;
}

Problem ReadPixels(const Json& section, const char* key, const std::string& path, int& out) {
    auto it = section.find(key);
    if (it == section.end()) return std::nullopt;
    // Read as a double so that 540.0 is accepted while 540.5 is refused. The range is checked
    // before the cast below, since converting 3000000000 to a 32-bit int would be undefined.
    const double v = it->is_number() ? it->get<double>() : 0;
    if (!it->is_number() || v != std::floor(v) || v < 1 || v > std::numeric_limits<int>::max())
        return path + key + ": expected a whole number of pixels, 1 or more";
    out = static_cast<int>(v);
    return std::nullopt;
}

Problem ReadString(const Json& section, const char* key, const std::string& path, std::string& out) {
    auto it = section.find(key);
    if (it == section.end()) return std::nullopt;
    // An empty string is accepted, as the default identifiers are empty.
    if (!it->is_string()) return path + key + ": expected a string";
    out = it->get<std::string>();
    return std::nullopt;
}

// The section object, or null when absent; a present non-object is a problem.
Problem Section(const Json& doc, const char* key, const Json*& out) {
    // Cleared first because the caller reuses one pointer for each section. Otherwise an absent
    // "services" would leave it on "adverts", and the identifiers would be looked up there.
    out = nullptr;
    auto it = doc.find(key);
    if (it == doc.end()) return std::nullopt;
    if (!it->is_object()) return std::string(key) + ": expected an object {...}";
    // Points into `doc`, so it is good only while `doc` lives unchanged.
    out = &*it;
    return std::nullopt;
}

// Stops at the first problem, and fields read before it keep their new values, so the caller must
// discard `s` on failure. Unknown keys are not a problem.
Problem ReadInto(const Json& doc, Settings& s) {
    if (!doc.is_object()) return std::string("expected an object {...} at the top");
    Problem p;
    // Each `p = ...` is an assignment tested as a condition: a set problem ends the `||` chain and
    // is the one returned.
    if ((p = ReadBool(doc, "sound", "", s.sound)) || (p = ReadBool(doc, "music", "", s.music))) return p;

    const Json* sec = nullptr;
    if ((p = Section(doc, "adverts", sec))) return p;
    // A null `sec` means the section is absent, and its defaults stay.
    if (sec && ((p = ReadBool(*sec, "enabled", "adverts.", s.adverts.enabled)) ||
                (p = ReadSeconds(*sec, "interval_seconds", "adverts.", s.adverts.intervalSeconds)) ||
                (p = ReadBool(*sec, "house_interstitial", "adverts.", s.adverts.houseInterstitial))))
        return p;

    if ((p = Section(doc, "services", sec))) return p;
    ServiceIdentifiers& ids = s.services;
    if (sec && ((p = ReadString(*sec, "analytics_game_key", "services.", ids.analyticsGameKey)) ||
                (p = ReadString(*sec, "analytics_secret_key", "services.", ids.analyticsSecretKey)) ||
                (p = ReadString(*sec, "social_app_id", "services.", ids.socialAppId)) ||
                (p = ReadString(*sec, "ad_unit_id", "services.", ids.adUnitId))))
        return p;

    if ((p = Section(doc, "window", sec))) return p;
    if (sec && ((p = ReadPixels(*sec, "width", "window.", s.window.width)) ||
                (p = ReadPixels(*sec, "height", "window.", s.window.height))))
        return p;
    return std::nullopt;
}

// When `problem` is set, `settings` holds plain defaults with no document.
struct Parsed {
    Settings settings;
    Problem problem;
};

Parsed Parse(const std::string& text) {
    Parsed out;
    Result<Json, JsonError> parsed = ParseOrderedJson(text);
    if (!parsed) {
        // The summary, not the message: the file holds the secret key, and no part of it is quoted.
        out.problem = "not valid JSON (" + parsed.error().place + ": " + parsed.error().summary + ")";
        return out;
    }
    Json& doc = *parsed;
    // All or nothing: with "sound" false and a "width" of 0, the width is refused and sound goes
    // back to true too. The document is moved only after reading has finished with it.
    out.problem = ReadInto(doc, out.settings);
    if (out.problem)
        out.settings = Settings{};
    else
        out.settings.document = std::make_shared<const Json>(std::move(doc));
    return out;
}

// Empty when the file cannot be opened or a read fails. A file of zero bytes gives an empty string
// instead, which `Parse` then reports as invalid JSON.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

Json Serialize(const Settings& s) {
    // Works on a copy, as the loaded document is shared and const. Assigning to an existing key
    // keeps its place, and a new key goes to the end.
    Json doc = s.document && s.document->is_object() ? *s.document : Json::object();
    // The reference is good only until the next key is added to `doc`: an ordered object stores
    // its members in a vector, which may move them. So each section is filled completely before
    // the next one is requested.
    auto section = [&doc](const char* key) -> Json& {
        Json& sec = doc[key];
        // A key just created by `doc[key]` is null and becomes an object here.
        if (!sec.is_object()) sec = Json::object();
        return sec;
    };
    doc["sound"] = s.sound;
    doc["music"] = s.music;
    Json& adverts = section("adverts");
    adverts["enabled"] = s.adverts.enabled;
    // 30 is written as 30 and 2.5 stays 2.5. The 1e15 bound keeps the cast well inside the range
    // of `int64_t`.
    const double interval = s.adverts.intervalSeconds;
    // Whole seconds read as 30, not 30.0.
    if (interval == std::floor(interval) && std::abs(interval) < 1e15)
        adverts["interval_seconds"] = int64_t(interval);
    else
        adverts["interval_seconds"] = interval;
    adverts["house_interstitial"] = s.adverts.houseInterstitial;
    // Written even when empty, so a newly created file shows a person which keys to fill in.
    Json& ids = section("services");
    ids["analytics_game_key"] = s.services.analyticsGameKey;
    ids["analytics_secret_key"] = s.services.analyticsSecretKey;
    ids["social_app_id"] = s.services.socialAppId;
    ids["ad_unit_id"] = s.services.adUnitId;
    Json& window = section("window");
    window["width"] = s.window.width;
    window["height"] = s.window.height;
    return doc;
}

// Renames a file that does not load to the first free `settings.json.broken[.N]`.
Problem KeepAside(const fs::path& path, std::string& keptAs) {
    // Tries `.broken`, then `.broken.1` up to `.broken.999`.
    for (int n = 0; n < 1000; ++n) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of string additions.
        std::string name = path.string();
        name += ".broken";
        if (n) {
            name += '.';
            name += std::to_string(n);
        }
        const fs::path aside = name;
        std::error_code ec;
        // A name that cannot be checked counts as taken, because `rename` may replace an existing
        // file and lose an earlier copy.
        if (fs::exists(aside, ec) || ec) continue;
        // A failed rename ends the search, with the file still under its own name.
        if (std::rename(path.c_str(), aside.c_str()) != 0) break;
        keptAs = aside.filename().string();
        return std::nullopt;
    }
    std::string message = "cannot keep the unreadable ";
    message += path.string();
    message += " aside (";
    message += std::strerror(errno);
    message += "); not saving over it";
    return message;
}

} // namespace

// Always returns usable settings: a failure shows in `notice`, not as an error.
SettingsLoad LoadSettings(const fs::path& dataDir) {
    SettingsLoad out;
    const fs::path path = dataDir / kSettingsFileName;
    std::error_code ec;
    // The error is not examined here. A folder that could not be made shows up when the file is
    // checked or written below.
    fs::create_directories(dataDir, ec);
    // Only a file known to be absent is created. If the check itself fails, control goes on to
    // reading, so a file that may exist is not written over.
    if (!fs::exists(path, ec) && !ec) {
        const SettingsSave saved = SaveSettings(dataDir, out.settings);
        out.created = saved.saved;
        // Set even when the save failed, so these settings carry a document as loaded ones do.
        out.settings.document = std::make_shared<const Json>(Serialize(out.settings));
        if (!saved.saved) out.notice = saved.notice;
        return out;
    }
    const std::optional<std::string> text = ReadFile(path);
    if (!text) {
        out.notice =
            path.string() + ": cannot be read; using the default settings and leaving the file as it is";
        return out;
    }
    Parsed parsed = Parse(*text);
    if (parsed.problem)
        out.notice = path.string() + ": " + *parsed.problem +
                     "; using the default settings and leaving the file as it is";
    // These are already the defaults when there was a problem.
    out.settings = std::move(parsed.settings);
    return out;
}

SettingsSave SaveSettings(const fs::path& dataDir, const Settings& settings) {
    SettingsSave out;
    const fs::path path = dataDir / kSettingsFileName;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (fs::exists(path, ec)) {
        const std::optional<std::string> text = ReadFile(path);
        // Parses what is on disk now, not what was loaded earlier, since a person may have edited
        // the file during the game.
        if (!text || Parse(*text).problem) {
            std::string keptAs;
            if (Problem p = KeepAside(path, keptAs)) {
                out.notice = *p;
                // Returns before any write, so the file that could not be moved keeps its content
                // and `saved` stays false.
                return out;
            }
            // Set ahead of the write it mentions; if that write fails, the message below replaces
            // it.
            out.notice = path.string() + " did not load; kept it as " + keptAs + " and wrote a new one";
        }
    }
    // Whole or not at all: a reader (or a kill at any moment) sees the old settings or the new ones.
    if (const Result<Done> written = WriteWholeFile(path, Serialize(settings).dump(2) + "\n"); !written) {
        out.notice = "cannot write " + written.error();
        return out;
    }
    // `notice` may be set here as well, when an old file was kept aside, so callers must test
    // `saved` to tell success.
    out.saved = true;
    SyncWrittenFiles();
    return out;
}

} // namespace sinkhole
