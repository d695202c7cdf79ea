#include "app/run/content_watch.h"

#include <algorithm>
#include <ostream>

#include "app/run/level_places.h"
#include "app/run/session.h"
#include "platform/anim/anim.h"
#include "platform/core/terminal_text.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {
namespace fs = std::filesystem;

namespace {

/// Paths present in only one of the two lists, or stamped differently.
std::vector<std::string> Differences(const std::vector<FileStamp>& before,
                                     const std::vector<FileStamp>& now) {
    std::vector<std::string> out;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i].path < now[j].path)) {
            out.push_back(before[i++].path);
        } else if (i == before.size() || now[j].path < before[i].path) {
            out.push_back(now[j++].path);
        } else {
            if (!(before[i] == now[j])) out.push_back(now[j].path);
            ++i;
            ++j;
        }
    }
    return out;
}

bool IsAnimationFile(const std::string& path) {
    return path.rfind("anim/", 0) == 0;
}

} // namespace

ContentReloader::ContentReloader(Session& session, fs::path root, std::ostream& err)
    : session_(session), root_(std::move(root)), err_(err), stamps_(StampContent(root_)) {
    RegisterAnimContentChecker(root_);
}

bool ContentReloader::ReloadIfChanged() {
    std::vector<FileStamp> now = StampContent(root_);
    if (now == stamps_) return false;
    const std::vector<std::string> changed = Differences(stamps_, now);
    stamps_ = std::move(now);
    return Reload(changed);
}

bool ContentReloader::Reload() {
    stamps_ = StampContent(root_);
    std::vector<std::string> all;
    for (const FileStamp& s : stamps_)
        all.push_back(s.path);
    return Reload(all);
}

bool ContentReloader::Reload(const std::vector<std::string>& changed) {
    World& world = session_.world();
    const int index = world.activeSceneIndex();
    if (index < 0) {
        Fail("no scene is running to reload");
        return false;
    }
    // Animation files load when an animator binds, where a problem would only reach the log: they are
    // checked first, so that a broken clip keeps the running level too.
    std::vector<fs::path> animationFiles;
    for (const std::string& path : changed)
        if (IsAnimationFile(path) && fs::exists(root_ / path)) animationFiles.push_back(root_ / path);
    if (!animationFiles.empty()) {
        const std::vector<ContentProblem> problems = CheckContent(root_, session_.types(), animationFiles);
        if (!problems.empty()) {
            Fail(problems.front().Line());
            return false;
        }
    }
    const TrackPlaces places = TakeTrackPlaces(world);
    if (const Result<Done> reloaded = session_.ReloadContent(index); !reloaded) {
        Fail(reloaded.error());
        return false;
    }
    PutTrackPlacesBack(world, places);
    error_.reset();
    err_ << "sinkhole: content reloaded: scene " << index << " ("
         << TerminalText(world.sceneSource()->SceneName(index)) << ")\n";
    return true;
}

void ContentReloader::Fail(std::string problem) {
    // Once per problem: the window shows it for as long as it lasts, the terminal needs it once.
    if (error_ != problem)
        err_ << "sinkhole: the content does not load; the level runs on as it was: " << problem << '\n';
    error_ = std::move(problem);
}

} // namespace sinkhole::app
