#pragma once
/// The debug log. Every line carries the frame and the unscaled game time at which it was written, and
/// goes to every sink: memory (tests), a file (`--log`) or standard error.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/output_file.h"

namespace sinkhole {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    int64_t frame = 0;
    double seconds = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

/// Keeps every line; tests read `lines` or ask `Contains`.
class MemoryLogSink : public LogSink {
public:
    void Write(const LogLine& line) override { lines.push_back(line); }
    bool Contains(std::string_view text) const;
    /// Lines equal to `text`.
    size_t Count(std::string_view text) const;
    /// Lines that hold `part` anywhere.
    size_t CountContaining(std::string_view part) const;
    std::vector<LogLine> lines;
};

/// `FRAME<TAB>SECONDS<TAB>TEXT`, seconds with three decimals; flushed per line, so that what led to a
/// crash is in the file.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(OutputFile file) : file_(std::move(file)) {}
    void Write(const LogLine& line) override;
    /// The end of the log; fails when a line could not be written (the file is then removed).
    [[nodiscard]] Result<Done> Close() { return file_.Close(); }

private:
    OutputFile file_;
    char line_[64];
};

/// Warnings and errors (or everything, when `all`) on standard error, a line each (`TerminalText`).
class StderrLogSink : public LogSink {
public:
    explicit StderrLogSink(bool all = false) : all_(all) {}
    void Write(const LogLine& line) override;

private:
    bool all_;
};

class Log {
public:
    void Write(std::string_view text) { Emit(LogLevel::Info, text); }
    void Warning(std::string_view text) { Emit(LogLevel::Warning, text); }
    void Error(std::string_view text) { Emit(LogLevel::Error, text); }
    void Emit(LogLevel level, std::string_view text);
    void AddSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// Where the frame number and time of each line come from.
    void SetClock(const int64_t* frame, const double* seconds) {
        frame_ = frame;
        seconds_ = seconds;
    }

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
    const int64_t* frame_ = nullptr;
    const double* seconds_ = nullptr;
};

} // namespace sinkhole
