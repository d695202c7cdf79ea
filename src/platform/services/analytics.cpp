// The analytics backends: local (a JSON-lines file) and recording (memory). Both emit the run events.
#include "platform/core/world.h"
#include "platform/services/jsonl_file.h"
#include "platform/services/services.h"

namespace sinkhole {
namespace {

// Shared by both backends, so the event reads the same whichever one is installed.
void EmitInit(World& world) {
    world.Emit("analytics_init");
}

// Carries only the status text and the name. The game key and the two empty progression levels go
// to the local file and stay out of the event.
void EmitProgression(World& world, ProgressionStatus status, const std::string& name) {
    world.Emit("analytics", {{"status", ProgressionStatusName(status)}, {"name", name}});
}

/// Stands in for the remote service: what would be sent goes to `<data-dir>/analytics.jsonl`. It is
/// given the game key only; the secret key signs requests to the real service and has no use here.
class LocalAnalytics final : public Analytics {
public:
    // `file_` keeps a reference to the world's log, so the world must outlive this object. Nothing
    // is opened here: the file opens on the first `Append`.
    LocalAnalytics(World& world, std::string gameKey, const std::filesystem::path& dataDir)
        : world_(world), gameKey_(std::move(gameKey)), file_(dataDir / kAnalyticsFileName, world.log) {}

    void Initialize() override {
        file_.Append(Line("init", {{"game_key", gameKey_}}));
        EmitInit(world_);
    }

    void ProgressionEvent(ProgressionStatus status, const std::string& progression01) override {
        // The unused levels are written as empty strings, so each progression line has the same
        // keys.
        file_.Append(Line("progression", {{"status", ProgressionStatusName(status)},
                                          {"progression01", progression01},
                                          {"progression02", ""},
                                          {"progression03", ""}}));
        EmitProgression(world_, status, progression01);
    }

private:
    // Stamps the fields with the frame and time. `update` overwrites equal keys, so a field named
    // `frame`, `t` or `event` would replace the stamp.
    nlohmann::json Line(const char* event, nlohmann::json fields) const {
        // Unscaled time keeps running while an advert holds the time scale at 0.
        nlohmann::json line = {
            {"frame", world_.time.frameCount}, {"t", world_.time.unscaledTime}, {"event", event}};
        line.update(fields);
        return line;
    }

    World& world_;
    std::string gameKey_;
    JsonlFile file_;
};

} // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Fail:
        return "fail";
    case ProgressionStatus::Complete:
        return "complete";
    }
    // Reached only by a value outside the enumerators. With no `default` label, compilers can warn
    // when a new status is left out.
    return "?";
}

void RecordingAnalytics::Initialize() {
    // `Start` is filler here: the status has meaning for progression calls only.
    calls_.push_back({AnalyticsCall::Kind::Initialize, ProgressionStatus::Start, {}});
    EmitInit(world_);
}

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    calls_.push_back({AnalyticsCall::Kind::Progression, status, progression01});
    EmitProgression(world_, status, progression01);
}

std::shared_ptr<Analytics> InstallLocalAnalytics(World& world, const Settings& settings,
                                                 const std::filesystem::path& dataDir) {
    auto analytics = std::make_shared<LocalAnalytics>(world, settings.services.analyticsGameKey, dataDir);
    // Registered under the interface type, which is what the game looks up.
    world.Provide<Analytics>(analytics);
    return analytics;
}

// Returns the concrete type so a test can read `calls()`, while the world holds the same object as
// `Analytics`.
std::shared_ptr<RecordingAnalytics> InstallRecordingAnalytics(World& world) {
    auto analytics = std::make_shared<RecordingAnalytics>(world);
    world.Provide<Analytics>(analytics);
    return analytics;
}

} // namespace sinkhole
