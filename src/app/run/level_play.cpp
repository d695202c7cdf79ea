/*
 * Plays one level headless and measures it. `PlayLevel` opens a session on an emptied data folder,
 * hooks a `RunWatch` to the world's run events, adds the player as an input source, begins the
 * level and steps frames until a result panel, a load error or the limit of game time.
 * `NamedPlayer` returns a function rather than a player, because a player is built from the world,
 * which exists once the session is open.
 */
#include "app/run/level_play.h"

#include <chrono>
#include <sstream>

#include "app/bot/autopilot.h"
#include "app/run/session.h"
#include "platform/input/script.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Game seconds whose wall time `firstSecondsWall` measures: the first seconds run slower, with every
// body awake until the physics' sleep delay.
constexpr double kFirstSeconds = 2;

std::shared_ptr<InputSource> StraightPlayer(World& world, double seconds) {
    std::ostringstream script;
    // With a limit of 1.5 s the taps fall at 0.5, 0.9 and 1.3 s.
    for (double t = 0.5; t < seconds; t += 0.4)
        script << t << " tap 0.5 0.3\n";
    ScriptParse parsed = ParseInputScript(script.str(), "straight.input");
    const Ui* ui = world.Find<Ui>();
    return std::make_shared<ScriptPlayer>(
        std::move(parsed).value(),
        [ui](const std::string& name) { return ui ? ui->ClickPoint(name) : std::nullopt; }, "straight.input");
}

} // namespace

Result<LevelPlayed> PlayLevel(const LevelPlay& play) {
    std::filesystem::remove_all(play.dataDir);
    Result<std::unique_ptr<Session>> opened =
        Session::Open(SessionConfig{play.dataDir, play.contentRoot, 540, 960, play.seed, true});
    if (!opened) return Fail(opened.error());
    Session& session = **opened;
    World& w = session.world();
    RunWatch watch(w);
    // The sink points at a local that is destroyed before the session, so the failing and the
    // normal way out below both unhook it first.
    w.SetRunEventSink(&watch);
    if (play.player) w.Get<Input>().AddSource(play.player(w));
    const auto t0 = Clock::now();
    if (const Result<Done> begun = session.Begin(play.index); !begun) {
        w.SetRunEventSink(nullptr);
        return Fail(begun.error());
    }
    w.profiledStages = play.profiledStages;
    const std::vector<UntilCondition> panel = {{UntilCondition::Kind::Result}};
    LevelPlayed r;
    // The tolerance ends the loop when summed frame times land a hair under the limit, which would
    // otherwise cost one more frame.
    while (w.time.unscaledTime + 1e-9 < play.seconds) {
        w.HeadlessFrame();
        watch.AfterFrame();
        // Zero stands for not measured yet, so the first frame at or past the mark sets it.
        if (r.firstSecondsWall == 0 && w.time.unscaledTime >= kFirstSeconds)
            r.firstSecondsWall = SecondsSince(t0);
        if (w.loadError()) break;
        if (watch.Met(panel)) {
            r.ended = true;
            break;
        }
    }
    r.wallSeconds = SecondsSince(t0);
    if (r.firstSecondsWall == 0) r.firstSecondsWall = r.wallSeconds; // it ended within the first seconds
    r.gameSeconds = w.time.unscaledTime;
    for (size_t s = 0; s < r.stageSeconds.size(); ++s)
        r.stageSeconds[s] = w.stageSeconds[s];
    if (!watch.levels().empty()) r.level = watch.levels().front();
    w.SetRunEventSink(nullptr);
    return r;
}

LevelPlayer NamedPlayer(const std::string& name, double seconds, uint64_t seed) {
    if (name == "straight") return [seconds](World& w) { return StraightPlayer(w, seconds); };
    return [name, seed](World& w) { return std::make_shared<Autopilot>(w, name, seed); };
}

} // namespace sinkhole::app
