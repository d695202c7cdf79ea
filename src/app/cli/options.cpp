/*
 * Parses the option values that need more than a plain string or number, and picks the default
 * folders. ParseSize and ParseUntil share one strict integer parser and report bad text through
 * their return values. The data folder comes from the environment, while levels and assets come
 * from paths fixed at build time, with a web build trying its packed folders first.
 */
#include "app/cli/options.h"

#include <charconv>
#include <cstdlib>

#include "source_paths.h"

namespace sinkhole::app {
namespace {
// The whole text must be a number that fits an int: an empty string, 12px and 3000000000 all give
// nullopt.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
} // namespace

std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    // The split is at the first x, so 540x960x2 leaves `960x2` as the height, which ParseInt
    // refuses.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto w = ParseInt(std::string_view(text).substr(0, x));
    auto h = ParseInt(std::string_view(text).substr(x + 1));
    // With each side at most 16384, the pixel count is at most 268435456, which still fits an int.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return std::nullopt;
    return std::make_pair(*w, *h);
}

Result<std::vector<UntilCondition>> ParseUntil(const std::string& text) {
    std::vector<UntilCondition> out;
    size_t start = 0;
    // `<=` lets an empty last item be seen, so `win,` fails on it as an unknown condition. Setting
    // `start` to size + 1 ends the loop: for `win,scene=3`, 11 characters long, it goes 0, 4, 12.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item == "win")
            out.push_back({UntilCondition::Kind::Win});
        else if (item == "lose")
            out.push_back({UntilCondition::Kind::Lose});
        else if (item == "result")
            out.push_back({UntilCondition::Kind::Result});
        else if (item.rfind("scene=", 0) == 0 || item.rfind("loads=", 0) == 0) {
            // `scene=` and `loads=` are both six characters long, so one offset serves both.
            auto n = ParseInt(std::string_view(item).substr(6));
            if (!n || *n < 0) {
                return Fail("--until: '" + item + "' needs a whole number of 0 or more after '='");
            }
            out.push_back({item[0] == 's' ? UntilCondition::Kind::Scene : UntilCondition::Kind::Loads, *n});
        } else {
            return Fail("--until: unknown condition '" + item +
                        "' (expected win, lose, result, scene=N or loads=K)");
        }
    }
    return out;
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset; joining onto an empty path would give a
    // folder relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "sinkhole";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "sinkhole";
    return std::filesystem::current_path() / "sinkhole-data";
}

namespace {
// A web build's page has its content packed under fixed folders; the node runner (and every native
// build) reads the source tree's.
std::filesystem::path PackedOr(const char* packed, const char* source) {
#ifdef __EMSCRIPTEN__
    // With the error code, a missing packed folder gives false and does not throw, so the source
    // path is used.
    std::error_code ec;
    if (std::filesystem::is_directory(packed, ec)) return packed;
#else
    (void)packed;
#endif
    return source;
}
} // namespace

std::filesystem::path DefaultLevelsDir() {
    return PackedOr(kPackedLevels, SINKHOLE_SOURCE_LEVELS);
}

std::filesystem::path DefaultAssetsDir() {
    return PackedOr(kPackedAssets, SINKHOLE_SOURCE_ASSETS);
}

} // namespace sinkhole::app
