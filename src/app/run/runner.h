#pragma once
/// A run of the game with the command line's options: `run` steps it on the virtual clock, `play`
/// on the real clock in a window, `shot` on the virtual clock and then draws the last frame.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/options.h"
#include "app/run/replay.h"
#include "app/run/run_events_file.h"
#include "app/run/run_watch.h"
#include "app/run/session.h"
#include "platform/core/result.h"
#include "platform/input/script.h"

namespace sinkhole {
class ScriptPlayer;
}

namespace sinkhole::app {

class ContentReloader;
class ReplayPlayer;
class ReplayRecorder;

/// 1: an output file (the report, the events, the log, a replay, a picture) could not be written.
enum ExitCode { kExitOk = 0, kExitWriteFailed = 1, kExitBadInput = 2, kExitUntilNotMet = 3, kExitFaults = 4 };

class Run {
public:
    /// Sets the run up and loads the first scene. When it cannot start it writes the message (and the
    /// report) and fails with the exit status (2).
    static Result<std::unique_ptr<Run>, int> Start(const RunOptions& options, std::ostream& err);
    ~Run();

    /// One frame of `seconds` real time (the virtual clock's step when not given). False once the run
    /// should stop: `--seconds` reached, an `--until` condition met, or a script or load error.
    bool Step(std::optional<float> seconds = std::nullopt);
    /// Writes the report and gives the exit status.
    int Finish(std::ostream& err);
    /// The report as it would be written now, as one line of JSON (the page shows it while it plays).
    std::string ReportSoFar() const;

    Session& session() { return *session_; }
    World& world() { return session_->world(); }
    const RunWatch& watch() const { return *watch_; }
    /// Level result lines (`level N: win`) not yet printed.
    void PrintNewResults(std::ostream& out);

    /// Between frames: reloads the level from the content as it is now (F5). Refused, with a line,
    /// while recording or replaying: a replay plays one version of the content.
    bool ReloadContent();
    /// Between frames, with `--watch`: reloads when a content file changed since the last look.
    bool ReloadIfContentChanged();
    /// While edited content does not load: its first problem, located.
    const std::optional<std::string>& contentError() const;
    bool replaying() const { return replay_ != nullptr; }
    /// How long the next frame of a replay lasts when shown at its pace: its recorded real seconds, up
    /// to the game's frame cap (`Time::kMaxFrameTime`). Nothing at its end, or without a replay.
    std::optional<float> UpcomingReplaySeconds() const;

private:
    Result<Done> OpenOutputs();
    void AddInputs(std::optional<Replay> replay, std::optional<ScriptParse> script);
    Run(const RunOptions& options, std::ostream& err);
    RunOptions options_;
    std::ostream& err_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<RunWatch> watch_;
    RunEventsFanOut fanOut_;
    std::unique_ptr<RunEventsFile> runEventsFile_;
    std::shared_ptr<FileLogSink> logFile_;
    std::shared_ptr<ScriptPlayer> player_;
    std::shared_ptr<ReplayPlayer> replay_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<ContentReloader> reloader_;
    double wallStart_ = 0;
    size_t printedResults_ = 0;
    bool untilMet_ = false;
    int failure_ = kExitOk;
};

/// `sinkhole run`: steps on the virtual clock until the run stops.
int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err, bool printResults = false);

} // namespace sinkhole::app
