/*
 * Takes a run from its options to an exit code. Start opens the session, attaches log, event and
 * input sources and loads the first scene; Step then plays one frame at a time and decides whether
 * to go on. Finish comes after the last Step, because it judges the failure and stop condition
 * that Step recorded. The watch sees both the world's events and the end of each frame, and
 * supplies the stop test, the printed results and the report.
 */
#include "app/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "app/autopilot.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {

// Read from the steady clock, so only the difference of two readings has a meaning, and setting
// the system time does not disturb it.
double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

nlohmann::json OptionalJson(const auto& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

// Session and watch may both be null when the start failed; the report then has the same keys,
// filled with nulls, zeros and an empty level list.
nlohmann::json BuildReport(const RunOptions& o, Session* session, const RunWatch* watch, double wallSeconds) {
    nlohmann::json r;
    r["seed"] = o.seed;
    World* w = session ? &session->world() : nullptr;
    Store* store = session ? session->store() : nullptr;
    r["scene"] = w && w->activeSceneIndex() >= 0 ? nlohmann::json(w->activeSceneIndex()) : nlohmann::json(nullptr);
    r["level"] = store && store->HasKey("Level") ? nlohmann::json(store->GetInt("Level")) : nlohmann::json(nullptr);
    r["coins"] = store && store->HasKey("Coins") ? nlohmann::json(store->GetFloat("Coins")) : nlohmann::json(nullptr);
    r["frames"] = w ? w->time.frameCount : 0;
    r["game_seconds"] = w ? RoundSeconds(w->time.unscaledTime) : 0.0;
    r["wall_seconds"] = RoundSeconds(wallSeconds);
    r["scene_loads"] = w ? w->sceneLoads() : 0;
    r["errors"] = w ? w->faultCount() : 0;
    nlohmann::json levels = nlohmann::json::array();
    const LevelEntry* last = nullptr;
    const LevelEntry* lastResult = nullptr;
    if (watch) {
        for (const LevelEntry& e : watch->levels()) {
            levels.push_back({{"index", e.index},
                              {"result", e.result},
                              {"score", OptionalJson(e.score)},
                              {"collected", OptionalJson(e.collected)},
                              {"batteries", OptionalJson(e.batteries)},
                              {"game_seconds", RoundSeconds(e.gameSeconds)}});
            last = &e;
            if (e.result != "none") lastResult = &e;
        }
    }
    r["levels"] = levels;
    // The summary fields describe the last level that reached a result, else the last one entered:
    // after a win on level 1 and a stop halfway through level 2 they show level 1.
    const LevelEntry* top = lastResult ? lastResult : last;
    r["result"] = top ? nlohmann::json(top->result) : nlohmann::json("none");
    r["score"] = top ? OptionalJson(top->score) : nlohmann::json(nullptr);
    r["collected"] = top ? OptionalJson(top->collected) : nlohmann::json(nullptr);
    r["batteries"] = top ? OptionalJson(top->batteries) : nlohmann::json(nullptr);
    return r;
}

void WriteReport(const RunOptions& o, Session* session, const RunWatch* watch, double wall, std::ostream& err) {
    if (!o.report) return;
    std::ofstream f(*o.report, std::ios::trunc);
    if (!f) {
        // A report that cannot be written costs a message only; the exit code stays as it was.
        err << "sinkhole: cannot write the report to '" << o.report->string() << "'\n";
        return;
    }
    f << BuildReport(o, session, watch, wall).dump(2) << '\n';
}

} // namespace

Run::Run(const RunOptions& options, std::ostream& err) : options_(options), err_(err), wallStart_(WallNow()) {}
Run::~Run() {
    // Members are destroyed in reverse order, so fanOut_ goes before the session. The world holds
    // a plain pointer to it and must let go first.
    if (session_) session_->world().SetEventSink(nullptr);
}

std::unique_ptr<Run> Run::Start(const RunOptions& o, std::ostream& err, int& exitCode) {
    // Set to failure up front, so every early return below carries it; only a loaded first scene
    // changes it to kExitOk.
    exitCode = kExitBadInput;
    std::unique_ptr<Run> run(new Run(o, err));
    auto fail = [&](const std::string& message, bool withSession) {
        err << "sinkhole: " << message << '\n';
        WriteReport(o, withSession ? run->session_.get() : nullptr, run->watch_.get(), WallNow() - run->wallStart_,
                    err);
        return nullptr;
    };

    // The script is read before anything starts, so a bad line costs nothing but its message.
    std::optional<ScriptParse> script;
    if (o.input) {
        script = LoadInputScript(o.input->string());
        if (!script->ok()) return fail(*script->error, false);
    }

    run->session_ = std::make_unique<Session>(SessionConfig{o.dataDir, o.levels, o.width, o.height, o.seed, true});
    Session& session = *run->session_;
    if (session.error()) return fail(*session.error(), false);
    World& world = session.world();
    // This check needs the build list, so it waits for the session. With 3 scenes, 0 to 2 pass and
    // 3 is refused.
    for (const UntilCondition& c : o.until)
        if (c.kind == UntilCondition::Kind::Scene && c.value >= world.sceneCount())
            return fail("--until: scene=" + std::to_string(c.value) + " is outside the build list (0 to " +
                            std::to_string(world.sceneCount() - 1) + ")",
                        false);

    if (o.log) {
        run->logFile_ = std::make_shared<FileLogSink>(o.log->string());
        if (!run->logFile_->ok()) return fail("cannot write the log to '" + o.log->string() + "'", false);
        world.log.AddSink(run->logFile_);
    }
    world.log.AddSink(std::make_shared<StderrLogSink>());
    session.ReportSetupNotices();

    run->watch_ = std::make_unique<RunWatch>(world);
    run->fanOut_.Add(run->watch_.get());
    if (o.events) {
        run->eventFile_ = std::make_unique<EventFile>(o.events->string());
        if (!run->eventFile_->ok()) return fail("cannot write the events to '" + o.events->string() + "'", false);
        run->fanOut_.Add(run->eventFile_.get());
    }
    // Attached before Begin, so that events from the first load reach the watch and the event file
    // too.
    world.SetEventSink(&run->fanOut_);

    Input& input = world.Get<Input>();
    if (script) {
        const Ui* ui = world.Find<Ui>();
        // The commands are moved out, so the parsed script must not be used after this. Click
        // targets are looked up by name when the player asks, not here.
        run->player_ = std::make_shared<ScriptPlayer>(
            std::move(script->commands),
            [ui](const std::string& name) { return ui ? ui->ClickPoint(name) : std::nullopt; }, o.input->string());
        input.AddSource(run->player_);
    }
    if (o.autopilot) input.AddSource(std::make_shared<Autopilot>(world, *o.autopilot));

    if (!session.Begin(o.scene.value_or(0))) return fail(*session.error(), true);
    exitCode = kExitOk;
    return run;
}

bool Run::Step(std::optional<float> seconds) {
    World& world = session_->world();
    // The 1e-9 absorbs rounding in the summed frame times: with a limit of 10 s, a clock at
    // 9.9999999995 counts as there, and no extra frame is played.
    if (world.time.unscaledTime + 1e-9 >= options_.seconds) return false;
    if (seconds) world.Frame(*seconds);
    else world.HeadlessFrame();
    // The watch must see the frame before Met is asked, or a result would end the run one frame
    // late.
    watch_->AfterFrame();
    // Errors are tested before the stop conditions, so a frame that brings both ends the run as a
    // failure.
    if (player_ && player_->error()) {
        err_ << "sinkhole: " << *player_->error() << '\n';
        failure_ = kExitBadInput;
        return false;
    }
    if (world.loadError()) {
        err_ << "sinkhole: " << *world.loadError() << '\n';
        failure_ = kExitBadInput;
        return false;
    }
    if (!options_.until.empty() && watch_->Met(options_.until)) {
        untilMet_ = true;
        return false;
    }
    // Tested last, so a condition met on the final frame still counts as met.
    return world.time.unscaledTime + 1e-9 < options_.seconds;
}

void Run::PrintNewResults(std::ostream& out) {
    for (; printedResults_ < watch_->levels().size(); ++printedResults_) {
        const LevelEntry& e = watch_->levels()[printedResults_];
        // Stops at the first level still without a result and resumes there on the next call,
        // which keeps the lines in order and prints each once.
        if (e.result == "none") break;
        out << "level " << e.index << ": " << e.result << '\n';
    }
}

int Run::Finish(std::ostream& err) {
    World& world = session_->world();
    if (eventFile_) eventFile_->Flush();
    WriteReport(options_, session_.get(), watch_.get(), WallNow() - wallStart_, err);
    // The first matching cause decides the code: a script or load error, then faults under
    // --strict, then an unmet condition. A strict run with faults and an unmet condition therefore
    // returns 4, not 3.
    if (failure_ != kExitOk) return failure_;
    if (options_.strict && world.faultCount() > 0) {
        err << "sinkhole: --strict: " << world.faultCount() << " fault(s) caught; see the log\n";
        return kExitFaults;
    }
    if (!options_.until.empty() && !untilMet_) {
        err << "sinkhole: --until not met within " << options_.seconds << " s\n";
        return kExitUntilNotMet;
    }
    return kExitOk;
}

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err, bool printResults) {
    int exitCode = kExitOk;
    std::unique_ptr<Run> run = Run::Start(options, err, exitCode);
    if (!run) return exitCode;
    while (run->Step())
        if (printResults) run->PrintNewResults(out);
    // The Step that returns false skips the loop body, so results of the last frame are printed
    // here.
    if (printResults) run->PrintNewResults(out);
    return run->Finish(err);
}

} // namespace sinkhole::app
