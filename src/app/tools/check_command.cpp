/*
 * Checks the content without starting a game session: it registers the component types and the
 * rules for animations and sound clips, then runs the content check over them. Problems go to the
 * output one per line with their count on the error stream, and the status is 1; otherwise one
 * summary line is printed and the status is 0.
 */
#include "app/tools/check_command.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/run/session.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {

namespace {
namespace fs = std::filesystem;

/// How many files under `folder` of the root end in `suffix`.
size_t FilesEndingIn(const fs::path& folder, std::string_view suffix) {
    // With an error code instead of exceptions, a missing folder simply counts as 0 files.
    std::error_code ec;
    size_t n = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test guards the subtraction below: "walk.clip.json" has 14 characters, so its
        // last 10 are compared from position 4.
        n += it->is_regular_file(ec) && name.size() >= suffix.size() &&
             name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    return n;
}

/// The build list's level scenes: its entries after the boot scene (read only once it checked clean).
size_t LevelScenes(const fs::path& root) {
    std::ifstream in(root / "build.json");
    // Parsing accepts comments and does not throw; unreadable input yields a value that is no
    // object, hence 0 below.
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false, true);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) return 0;
    // The size is unsigned, so an empty list must not reach the subtraction; 3 entries give 2
    // level scenes.
    return list["scenes"].empty() ? 0 : list["scenes"].size() - 1;
}

void SayClean(const fs::path& root, const std::vector<std::string>& files, std::ostream& out) {
    if (!files.empty()) {
        out << files.size() << (files.size() == 1 ? " file" : " files") << ": no problems\n";
        return;
    }
    out << root.lexically_normal().parent_path().filename().string() << "/: " << LevelScenes(root)
        << " scenes, " << FilesEndingIn(root / "prefabs", ".json") << " prefabs, "
        << FilesEndingIn(root / "anim", ".clip.json") << " clips: no problems\n";
}
} // namespace

int CheckCommand(const std::filesystem::path& levels, const std::vector<std::string>& files,
                 std::ostream& out, std::ostream& err) {
    TypeRegistry types;
    RegisterAllTypes(types);
    RegisterAnimContentChecker(levels);
    // The clip names that scenes may use are those the game loads, so check refuses what would not play.
    World scratch;
    Audio& audio = InstallAudio(scratch);
    const std::string clipFile = (DefaultAssetsDir() / "sounds.json").string();
    // Without the clip list the sound rule has nothing to compare with, so a failure here ends the
    // check as its single problem.
    if (const Result<Done> clips = LoadClipFile(audio, clipFile); !clips) {
        out << clips.error() << '\n';
        err << "1 problem\n";
        return 1;
    }
    AddSoundClipRule(types, audio, clipFile);
    std::vector<std::filesystem::path> paths(files.begin(), files.end());
    const std::vector<ContentProblem> problems = CheckContent(levels, types, paths);
    for (const ContentProblem& p : problems)
        out << p.Line() << '\n';
    if (!problems.empty()) {
        err << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
        return 1;
    }
    // The empty part adds a trailing separator, so that parent_path in SayClean drops only that:
    // "game/levels" is shown as "levels/", not "game/".
    SayClean(levels / "", files, out);
    return 0;
}

} // namespace sinkhole::app
