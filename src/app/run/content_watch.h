#pragma once
/// Reloading the running level as its content is edited (`play --watch`, F5 in the window).
///
/// A reload keeps the build index, leaves the store alone and puts the runner and the cameras back
/// where they were when the level's track still reaches that far. Content that does not load leaves
/// the running level as it is: the first problem, located (`FILE:PLACE: message`), is written to
/// standard error once and kept in `error()` for the window to show, until an edit mends it.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/run/content_files.h"

namespace sinkhole::app {

class Session;

class ContentReloader {
public:
    /// `root` is the session's content root; takes the files' stamps as they are now.
    ContentReloader(Session& session, std::filesystem::path root, std::ostream& err);

    /// Between frames: reloads when a content file was added, removed or edited since the last look.
    /// True when the level was reloaded.
    bool ReloadIfChanged();
    /// Between frames: reloads now, whether or not anything changed. True when it reloaded.
    bool Reload();
    /// The problem that keeps the content from loading, while it lasts.
    const std::optional<std::string>& error() const { return error_; }

private:
    /// `changed`: the files to check beyond what the level itself loads (animation files).
    bool Reload(const std::vector<std::string>& changed);
    void Fail(std::string problem);

    Session& session_;
    std::filesystem::path root_;
    std::ostream& err_;
    std::vector<FileStamp> stamps_;
    std::optional<std::string> error_;
};

} // namespace sinkhole::app
