#pragma once
/// A run of the game with the command line's options: `run` steps it on the virtual clock, `play`
/// on the real clock in a window, `shot` on the virtual clock and then draws the last frame.
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/event_file.h"
#include "app/options.h"
#include "app/run_watch.h"
#include "app/session.h"

namespace sinkhole {
class ScriptPlayer;
}

namespace sinkhole::app {

enum ExitCode { kExitOk = 0, kExitBadInput = 2, kExitUntilNotMet = 3, kExitFaults = 4 };

class Run {
public:
    /// Sets the run up and loads the first scene; nullptr after writing the message (and the report)
    /// when it cannot start, with `exitCode` set to 2.
    static std::unique_ptr<Run> Start(const RunOptions& options, std::ostream& err, int& exitCode);
    ~Run();

    /// One frame of `seconds` real time (the virtual clock's step when not given). False once the run
    /// should stop: `--seconds` reached, an `--until` condition met, or a script or load error.
    bool Step(std::optional<float> seconds = std::nullopt);
    /// Writes the report and gives the exit status.
    int Finish(std::ostream& err);

    Session& session() { return *session_; }
    World& world() { return session_->world(); }
    const RunWatch& watch() const { return *watch_; }
    /// Level result lines (`level N: win`) not yet printed.
    void PrintNewResults(std::ostream& out);

private:
    Run(const RunOptions& options, std::ostream& err);
    RunOptions options_;
    std::ostream& err_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<RunWatch> watch_;
    EventFanOut fanOut_;
    std::unique_ptr<EventFile> eventFile_;
    std::shared_ptr<FileLogSink> logFile_;
    std::shared_ptr<ScriptPlayer> player_;
    double wallStart_ = 0;
    size_t printedResults_ = 0;
    bool untilMet_ = false;
    int failure_ = kExitOk;
};

/// `sinkhole run`: steps on the virtual clock until the run stops.
int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err, bool printResults = false);

} // namespace sinkhole::app
