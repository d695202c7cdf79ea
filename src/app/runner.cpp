#include "app/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "app/autopilot.h"
#include "app/event_file.h"
#include "app/run_watch.h"
#include "app/session.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace sinkhole::app {
namespace {

nlohmann::json OptionalJson(const auto& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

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
        err << "sinkhole: cannot write the report to '" << o.report->string() << "'\n";
        return;
    }
    f << BuildReport(o, session, watch, wall).dump(2) << '\n';
}

} // namespace

int RunHeadless(const RunOptions& o, std::ostream& out, std::ostream& err, bool printResults) {
    const auto wallStart = std::chrono::steady_clock::now();
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };

    // The script is read before anything starts, so a bad line costs nothing but its message.
    std::optional<ScriptParse> script;
    if (o.input) {
        script = LoadInputScript(o.input->string());
        if (!script->ok()) {
            err << "sinkhole: " << *script->error << '\n';
            WriteReport(o, nullptr, nullptr, wall(), err);
            return kExitBadInput;
        }
    }

    SessionConfig config{o.dataDir, o.levels, o.width, o.height, o.seed, true};
    Session session(config);
    if (session.error()) {
        err << "sinkhole: " << *session.error() << '\n';
        WriteReport(o, nullptr, nullptr, wall(), err);
        return kExitBadInput;
    }
    World& world = session.world();

    std::shared_ptr<FileLogSink> logFile;
    if (o.log) {
        logFile = std::make_shared<FileLogSink>(o.log->string());
        if (!logFile->ok()) {
            err << "sinkhole: cannot write the log to '" << o.log->string() << "'\n";
            return kExitBadInput;
        }
        world.log.AddSink(logFile);
    }
    world.log.AddSink(std::make_shared<StderrLogSink>());

    RunWatch watch(world);
    EventFanOut fanOut;
    fanOut.Add(&watch);
    std::unique_ptr<EventFile> eventFile;
    if (o.events) {
        eventFile = std::make_unique<EventFile>(o.events->string());
        if (!eventFile->ok()) {
            err << "sinkhole: cannot write the events to '" << o.events->string() << "'\n";
            return kExitBadInput;
        }
        fanOut.Add(eventFile.get());
    }
    world.SetEventSink(&fanOut);

    Input& input = world.Get<Input>();
    std::shared_ptr<ScriptPlayer> player;
    if (script) {
        const Ui* ui = world.Find<Ui>();
        player = std::make_shared<ScriptPlayer>(
            std::move(script->commands),
            [ui](const std::string& name) { return ui ? ui->ClickPoint(name) : std::nullopt; },
            o.input->string());
        input.AddSource(player);
    }
    if (o.autopilot) input.AddSource(std::make_shared<Autopilot>(world, *o.autopilot));

    if (!session.Begin(o.scene.value_or(0))) {
        err << "sinkhole: " << *session.error() << '\n';
        WriteReport(o, &session, &watch, wall(), err);
        return kExitBadInput;
    }

    size_t printedResults = 0;
    bool untilMet = false;
    int exitCode = kExitOk;
    while (world.time.unscaledTime + 1e-9 < o.seconds) {
        world.HeadlessFrame();
        watch.AfterFrame();
        if (player && player->error()) {
            err << "sinkhole: " << *player->error() << '\n';
            exitCode = kExitBadInput;
            break;
        }
        if (world.loadError()) {
            err << "sinkhole: " << *world.loadError() << '\n';
            exitCode = kExitBadInput;
            break;
        }
        if (printResults) {
            for (; printedResults < watch.levels().size(); ++printedResults) {
                const LevelEntry& e = watch.levels()[printedResults];
                if (e.result == "none") break;
                out << "level " << e.index << ": " << e.result << '\n';
            }
        }
        if (!o.until.empty() && watch.Met(o.until)) {
            untilMet = true;
            break;
        }
    }
    if (eventFile) eventFile->Flush();
    WriteReport(o, &session, &watch, wall(), err);
    if (exitCode != kExitOk) return exitCode;
    if (o.strict && world.faultCount() > 0) {
        err << "sinkhole: --strict: " << world.faultCount() << " fault(s) caught; see the log\n";
        return kExitFaults;
    }
    if (!o.until.empty() && !untilMet) {
        err << "sinkhole: --until not met within " << o.seconds << " s\n";
        return kExitUntilNotMet;
    }
    return kExitOk;
}

} // namespace sinkhole::app
