/*
 * Carries one run from the options to an exit status. Start settles the options, opens the
 * session, then attaches outputs and inputs before it loads the first scene, so that they take
 * part from that load on. Step plays one frame and decides whether the run goes on, leaving its
 * reason in failure_ or untilMet_; Finish closes the outputs and turns those marks into the
 * status. Step and Finish use the session and the watch unchecked, so they need a Start that
 * succeeded.
 */
#include "app/run/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>

#include "app/bot/autopilot.h"
#include "app/run/content_files.h"
#include "app/run/content_watch.h"
#include "app/run/replay.h"
#include "game_view/game_view.h"
#include "platform/core/output_file.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

nlohmann::json OptionalJson(const auto& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

// Both pointers may be null, as when a run fails before it has a session. The keys stay the same
// then, filled with null, 0, "none" or an empty list, so a reader of the report needs no special
// case.
nlohmann::json BuildReport(const RunOptions& o, Session* session, const RunWatch* watch, double wallSeconds) {
    nlohmann::json r;
    r["seed"] = o.seed;
    World* w = session ? &session->world() : nullptr;
    Store* store = session ? session->store() : nullptr;
    r["scene"] =
        w && w->activeSceneIndex() >= 0 ? nlohmann::json(w->activeSceneIndex()) : nlohmann::json(nullptr);
    const game_view::Progress progress = store ? game_view::ReadProgress(*store) : game_view::Progress{};
    r["level"] = OptionalJson(progress.level);
    r["coins"] = OptionalJson(progress.coins);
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
                              {"boss_health", OptionalJson(e.bossHealth)},
                              {"coins_earned", e.coinsEarned},
                              {"game_seconds", RoundSeconds(e.gameSeconds)}});
            last = &e;
            if (e.result != "none") lastResult = &e;
        }
    }
    r["levels"] = levels;
    // The summary describes the last level that has a result, not simply the last one entered:
    // with level 1 won and level 2 still open, it shows the win and score of level 1. Without any
    // result it falls back to the last level entered.
    const LevelEntry* top = lastResult ? lastResult : last;
    r["result"] = top ? nlohmann::json(top->result) : nlohmann::json("none");
    r["score"] = top ? OptionalJson(top->score) : nlohmann::json(nullptr);
    r["collected"] = top ? OptionalJson(top->collected) : nlohmann::json(nullptr);
    r["batteries"] = top ? OptionalJson(top->batteries) : nlohmann::json(nullptr);
    return r;
}

// False, with a line, when the report was asked for and could not be written.
bool WriteReport(const RunOptions& o, Session* session, const RunWatch* watch, double wall,
                 std::ostream& err) {
    if (!o.report) return true;
    const Result<Done> written =
        WriteWholeFile(*o.report, BuildReport(o, session, watch, wall).dump(2) + '\n');
    if (!written) err << "sinkhole: --report: " << written.error() << '\n';
    return written.ok();
}

// False, with a line, when the output was not written whole.
bool Closed(Result<Done> closed, const char* option, std::ostream& err) {
    if (!closed) err << "sinkhole: " << option << ": " << closed.error() << '\n';
    return closed.ok();
}

/// The replay of `--replay`, or a message: unreadable, malformed, or recorded on other content
/// without `--force`.
Result<Replay> OpenReplay(const RunOptions& o, std::ostream& err) {
    Result<Replay> parsed = LoadReplay(*o.replay);
    if (!parsed) return parsed;
    const std::string here = HashContent(o.contentRoot);
    if (here != parsed->content) {
        const std::string what = o.replay->string() + " was recorded on other content (content " +
                                 parsed->content + ", here " + here + ")";
        if (!o.force) return Fail(what + "; --force plays it anyway");
        err << "sinkhole: " << what << "; playing it anyway (--force): the game may go another way\n";
    }
    return parsed;
}

/// A replay brings the seed, the first scene and the screen it was recorded with, and plays to its
/// end unless `--seconds` says otherwise.
RunOptions ReplayedOptions(RunOptions o, const Replay& replay) {
    o.seed = replay.seed;
    o.scene = replay.scene;
    o.width = replay.width;
    o.height = replay.height;
    // With an infinite limit neither time check in Step can stop the run, so it can play to the
    // replay's last frame. Finish also tests for infinity to choose its message.
    if (!o.secondsGiven) o.seconds = std::numeric_limits<double>::infinity();
    return o;
}

std::shared_ptr<const Settings> ReplayedSettings(const Replay& replay) {
    auto s = std::make_shared<Settings>();
    s->sound = replay.sound;
    s->music = replay.music;
    s->adverts = replay.adverts;
    return s;
}

// Must be filled before the first scene loads: the store snapshot has to hold what the game starts
// from, not what it has written since. Start keeps this order by calling OpenOutputs ahead of
// Begin.
Replay RecordingHeader(const RunOptions& o, Session& session) {
    Replay h;
    h.seed = o.seed;
    h.scene = o.scene.value_or(0);
    h.width = o.width;
    h.height = o.height;
    h.content = HashContent(o.contentRoot);
    h.sound = session.settings().sound;
    h.music = session.settings().music;
    h.adverts = session.settings().adverts;
    h.store = SnapshotStore(*session.store());
    return h;
}

} // namespace

Run::Run(const RunOptions& options, std::ostream& err)
    : options_(options), err_(err), wallStart_(WallNow()) {}
// Members are destroyed in reverse order, so the session goes last, after the fan-out and the
// recorder. The world and the input still point at those two; the links are cut here so that
// nothing raised during the session's teardown reaches a destroyed object. There is no session
// when Start failed early.
Run::~Run() {
    if (!session_) return;
    session_->world().SetRunEventSink(nullptr);
    if (Input* input = session_->world().Find<Input>()) input->SetFrameObserver(nullptr);
}

Result<std::unique_ptr<Run>, int> Run::Start(const RunOptions& given, std::ostream& err) {
    const Failure<int> badInput = Fail(static_cast<int>(kExitBadInput));
    std::optional<Replay> replay;
    if (given.replay) {
        Result<Replay> opened = OpenReplay(given, err);
        if (!opened) {
            err << "sinkhole: " << opened.error() << '\n';
            // The report is still written, with no session behind it. A failure to write it is
            // printed but does not change the status, which is already that of bad input.
            static_cast<void>(WriteReport(given, nullptr, nullptr, 0, err));
            return badInput;
        }
        replay = std::move(opened).value();
    }
    const RunOptions o = replay ? ReplayedOptions(given, *replay) : given;
    std::unique_ptr<Run> run(new Run(o, err));
    // Works at each stage of the setup: the watch is null until OpenOutputs makes it, and
    // BuildReport accepts that. withSession stays false until the first scene load is tried, so
    // earlier failures report no world figures.
    auto fail = [&](const std::string& message, bool withSession) {
        err << "sinkhole: " << message << '\n';
        static_cast<void>(WriteReport(o, withSession ? run->session_.get() : nullptr, run->watch_.get(),
                                      WallNow() - run->wallStart_, err));
        return badInput;
    };

    // The script is read before anything starts, so a bad line costs nothing but its message.
    std::optional<ScriptParse> script;
    if (o.input) {
        script = LoadInputScript(o.input->string());
        if (!*script) return fail(script->error().message, false);
    }

    SessionConfig config{o.dataDir, o.contentRoot, o.width, o.height, o.seed, true};
    if (replay) { // never the data folder's store: a replay plays on the store it was recorded with
        config.store = StoreOf(replay->store);
        config.settings = ReplayedSettings(*replay);
    }
    Result<std::unique_ptr<Session>> opened = Session::Open(config);
    if (!opened) return fail(opened.error(), false);
    run->session_ = std::move(opened).value();
    Session& session = *run->session_;
    World& world = session.world();
    // Waits for the session because the scene count comes from the opened content. With 5 scenes,
    // 4 passes and 5 is refused here rather than left as a condition that cannot be met.
    for (const UntilCondition& c : o.until)
        if (c.kind == UntilCondition::Kind::Scene && c.value >= world.sceneCount())
            return fail("--until: scene=" + std::to_string(c.value) + " is outside the build list (0 to " +
                            std::to_string(world.sceneCount() - 1) + ")",
                        false);

    if (const Result<Done> outputs = run->OpenOutputs(); !outputs) return fail(outputs.error(), false);
    run->AddInputs(std::move(replay), std::move(script));
    if (const Result<Done> begun = session.Begin(o.scene.value_or(0)); !begun)
        return fail(begun.error(), true);
    if (o.watch) run->reloader_ = std::make_unique<ContentReloader>(session, o.contentRoot, err);
    return run;
}

// The log, the run events, the watch of the report and the recording, each where the options say.
Result<Done> Run::OpenOutputs() {
    const RunOptions& o = options_;
    World& world = session_->world();
    if (o.log) {
        Result<OutputFile> file = OutputFile::Open(*o.log, OutputFile::Mode::Streamed);
        if (!file) return Fail("--log: " + file.error());
        logFile_ = std::make_shared<FileLogSink>(std::move(file).value());
        world.log.AddSink(logFile_);
    }
    world.log.AddSink(std::make_shared<StderrLogSink>());
    // Has to follow the sinks: the notices gathered while the session opened are written once and
    // then cleared, so a sink added later would miss them.
    session_->ReportSetupNotices();

    watch_ = std::make_unique<RunWatch>(world);
    fanOut_.Add(watch_.get());
    if (o.events) {
        Result<OutputFile> file = OutputFile::Open(*o.events, OutputFile::Mode::Streamed);
        if (!file) return Fail("--events: " + file.error());
        runEventsFile_ = std::make_unique<RunEventsFile>(std::move(file).value());
        fanOut_.Add(runEventsFile_.get());
    }
    if (o.record) {
        auto recorder = ReplayRecorder::Open(*o.record, RecordingHeader(o, *session_));
        if (!recorder) return Fail("--record: " + recorder.error());
        recorder_ = std::move(recorder).value();
        world.Get<Input>().SetFrameObserver(
            [recorder = recorder_.get()](std::span<const InputEvent> fed) { recorder->OnInput(fed); });
        fanOut_.Add(recorder_.get());
    }
    world.SetRunEventSink(&fanOut_);
    return Done{};
}

// What plays: a replay, an input script, the autopilot.
void Run::AddInputs(std::optional<Replay> replay, std::optional<ScriptParse> script) {
    World& world = session_->world();
    Input& input = world.Get<Input>();
    if (replay) {
        replay_ = std::make_shared<ReplayPlayer>(std::move(*replay));
        input.AddSource(replay_);
    }
    if (script) {
        const Ui* ui = world.Find<Ui>();
        player_ = std::make_shared<ScriptPlayer>(
            std::move(*script).value(),
            [ui](const std::string& name) { return ui ? ui->ClickPoint(name) : std::nullopt; },
            options_.input->string());
        input.AddSource(player_);
    }
    if (options_.autopilot)
        input.AddSource(std::make_shared<Autopilot>(world, *options_.autopilot, options_.seed));
}

bool Run::Step(std::optional<float> seconds) {
    World& world = session_->world();
    // The small margin absorbs rounding in the summed frame times: with a limit of 1 s and a clock
    // at 0.9999999999, the run stops instead of playing one frame more. Checked before the frame
    // as well as after it, so a limit of 0 plays nothing.
    if (world.time.unscaledTime + 1e-9 >= options_.seconds) return false;
    if (replay_) {
        const ReplayFrame* frame = replay_->Next();
        if (!frame) return false;
        // Applied before the frame it belongs to. The recorded length then replaces whatever the
        // caller passed, so the replay keeps its own steps in a window too.
        replay_->ApplyBefore(world, *frame);
        seconds = frame->seconds;
    }
    const float frameSeconds = seconds.value_or(world.time.HeadlessFrameTime());
    if (recorder_) recorder_->BeforeFrame(world, frameSeconds);
    world.Frame(frameSeconds);
    if (recorder_) recorder_->AfterFrame(world);
    // Must come before the Met test below, which answers from what this call and the frame's
    // events have gathered; a panel that came up in this frame can then end the run at once.
    watch_->AfterFrame();
    // Errors are looked at before the conditions, so a frame that both fails and meets --until
    // ends as bad input.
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
    if (replay_ && replay_->finished()) return false;
    // Comes after the --until test, so a condition met in the very last frame still counts.
    return world.time.unscaledTime + 1e-9 < options_.seconds;
}

bool Run::ReloadContent() {
    if (recorder_ || replay_) {
        err_ << "sinkhole: no reload while " << (recorder_ ? "recording" : "replaying")
             << ": a replay plays one version of the content\n";
        return false;
    }
    // Without --watch there is no reloader yet, so the first reload asked for by hand makes it;
    // later ones use the same.
    if (!reloader_) reloader_ = std::make_unique<ContentReloader>(*session_, options_.contentRoot, err_);
    return reloader_->Reload();
}

bool Run::ReloadIfContentChanged() {
    return options_.watch && reloader_ && reloader_->ReloadIfChanged();
}

const std::optional<std::string>& Run::contentError() const {
    static const std::optional<std::string> kNone;
    return reloader_ ? reloader_->error() : kNone;
}

std::optional<float> Run::UpcomingReplaySeconds() const {
    const std::optional<float> recorded = replay_ ? replay_->UpcomingSeconds() : std::nullopt;
    // The game uses no more of a long frame than its cap, so neither does the replay's pace.
    if (recorded) return std::min(*recorded, Time::kMaxFrameTime);
    return recorded;
}

void Run::PrintNewResults(std::ostream& out) {
    // The counter outlives the call, so a level's line is printed once. That is enough, as the
    // watch does not change a result once it is set.
    for (; printedResults_ < watch_->levels().size(); ++printedResults_) {
        const LevelEntry& e = watch_->levels()[printedResults_];
        if (e.result == "none") break;
        out << "level " << e.index << ": " << e.result << '\n';
    }
}

std::string Run::ReportSoFar() const {
    return BuildReport(options_, session_.get(), watch_.get(), WallNow() - wallStart_).dump();
}

int Run::Finish(std::ostream& err) {
    World& world = session_->world();
    bool written = !runEventsFile_ || Closed(runEventsFile_->Close(), "--events", err);
    // The close stands to the left of the earlier outcome on purpose: with the flag first, &&
    // would skip closing this file after a failure in the one before.
    written = (!recorder_ || Closed(recorder_->Close(), "--record", err)) && written;
    written = WriteReport(options_, session_.get(), watch_.get(), WallNow() - wallStart_, err) && written;
    // Last, so that it holds every line the run wrote.
    written = (!logFile_ || Closed(logFile_->Close(), "--log", err)) && written;
    // The first cause that applies gives the status: bad input, then a failed write, then faults
    // under --strict, then an unmet --until. A run with an unwritten report and an unmet condition
    // therefore gives 1, not 3.
    if (failure_ != kExitOk) return failure_;
    if (!written) return kExitWriteFailed;
    if (options_.strict && world.faultCount() > 0) {
        err << "sinkhole: --strict: " << world.faultCount() << " fault(s) caught; see the log\n";
        return kExitFaults;
    }
    if (!options_.until.empty() && !untilMet_) {
        if (std::isinf(options_.seconds))
            err << "sinkhole: --until not met by the end of the replay\n";
        else
            err << "sinkhole: --until not met within " << options_.seconds << " s\n";
        return kExitUntilNotMet;
    }
    return kExitOk;
}

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err, bool printResults) {
    auto started = Run::Start(options, err);
    if (!started) return started.error();
    const std::unique_ptr<Run> run = std::move(started).value();
    while (run->Step()) {
        if (printResults) run->PrintNewResults(out);
        // A look reads every content file: a quarter second of game time apart, as in the window.
        if (options.watch && run->world().time.frameCount % 15 == 0) run->ReloadIfContentChanged();
    }
    // When Step returns false the loop body is skipped, so a result from that last frame would go
    // unprinted without this call.
    if (printResults) run->PrintNewResults(out);
    return run->Finish(err);
}

} // namespace sinkhole::app
