/*
 * Checks level content from the command line: it sets up the type registry, the animation checker
 * and a rule on sound clip names, runs the content check with the given file list, and turns what
 * it finds into printed lines and an exit code.
 */
#include "app/check_command.h"

#include <ostream>

#include "app/session.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {

int CheckCommand(const std::filesystem::path& levels, const std::vector<std::string>& files,
                 std::ostream& out, std::ostream& err) {
    TypeRegistry types;
    RegisterAllTypes(types);
    RegisterAnimContentChecker(levels);
    // The clip names that scenes may use are those the game loads, so check refuses what would not play.
    World scratch;
    Audio& audio = InstallAudio(scratch);
    const std::string clipFile = (std::filesystem::path(SINKHOLE_SOURCE_ASSETS) / "sounds.json").string();
    // A clip file that does not load counts as the one problem and ends the check before any
    // content is looked at.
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
    // The problem lines go to `out` and their count to `err`, so a pipe gets the lines alone.
    if (!problems.empty()) {
        err << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
        return 1;
    }
    out << "no problems\n";
    return 0;
}

} // namespace sinkhole::app
