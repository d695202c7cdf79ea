#pragma once
/// One game session: a world with every engine module installed, the content, the store, the settings
/// and the services of the data folder. `run`, `play` and `shot` all start the game through it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/options.h"
#include "platform/core/reflect.h"
#include "platform/core/result.h"
#include "platform/core/world.h"
#include "platform/scene/scene.h"

namespace sinkhole {
class Content;
class Store;
struct Settings;
} // namespace sinkhole

namespace sinkhole::app {

struct SessionConfig {
    std::filesystem::path dataDir;
    std::filesystem::path contentRoot;
    int width = 540;
    int height = 960;
    uint64_t seed = 1;
    bool headless = true;
    /// The sound recipes (`sounds.json`): the source tree's `assets/` (see DefaultAssetsDir).
    std::filesystem::path assets = DefaultAssetsDir();
    /// When set, used in place of the data folder's store and settings file (a replay brings both).
    std::shared_ptr<Store> store;
    std::shared_ptr<const Settings> settings;
    /// Where the scenes' objects start: `Designed` only for `sinkhole settle`, which finds the settled
    /// poses.
    Placement placement = Placement::Settled;
};

class Session {
public:
    /// Sets everything up, or fails with one line saying what and where.
    static Result<std::unique_ptr<Session>> Open(const SessionConfig& config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    World& world() { return *world_; }
    const TypeRegistry& types() const { return types_; }
    Content* content() { return content_.get(); }
    Store* store() { return store_.get(); }
    const Settings& settings() const { return *settings_; }
    /// Writes the notices of the set-up (a store kept aside, settings that do not load) to the log, once;
    /// call it when the log's sinks are attached.
    void ReportSetupNotices();
    /// Loads build index `index` now; fails with one line (root cause first) saying why it does not load.
    Result<Done> Begin(int index);
    /// Between frames: reads the content again and loads build index `index` from it, leaving the
    /// store as it is. When the new content does not load the running scene stays, and the first
    /// problem is returned (`FILE:PLACE: message`).
    Result<Done> ReloadContent(int index);

private:
    explicit Session(const SessionConfig& config);
    // The steps of the set-up, in order; each stops it with one line.
    Result<Done> OpenContent();
    Result<Done> OpenStoreAndSettings();
    Result<Done> InstallModules();

    SessionConfig config_;
    TypeRegistry types_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Content> content_;
    std::shared_ptr<Store> store_;
    std::unique_ptr<Settings> settings_;
    std::vector<std::string> notices_;
};

/// Every component type that scene files may name.
void RegisterAllTypes(TypeRegistry& registry);

} // namespace sinkhole::app
