#pragma once
/// `sinkhole settle`: where the loose items of each level come to rest, written into the content. For
/// every scene of the build list that names a poses file (`"settled"`), the scene is loaded with its
/// items where its file places them and stepped with nobody playing until every dynamic body has gone
/// to sleep by Bullet's own rule; the poses of the bodies at rest then go into the poses file, which
/// the loader applies from then on (docs/level-authoring.md).
#include <filesystem>
#include <iosfwd>

namespace sinkhole::app {

struct SettleOptions {
    std::filesystem::path contentRoot;
    /// Game seconds a scene is stepped at most; bodies still moving then keep the scene's places.
    double seconds = 20;
};

/// One line per scene settled on `out`; 0 on success, 2 with a line on `err` when the content does not
/// load or a poses file cannot be written.
int SettleCommand(const SettleOptions& options, std::ostream& out, std::ostream& err);

} // namespace sinkhole::app
