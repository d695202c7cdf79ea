/*
 * Stamps each message with the current frame and time and hands it to the sinks in the order they
 * were added. The sinks keep it in memory, append it to a file or print it; the memory sink's
 * counts compare the text alone, not level or time.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cinttypes>

#include "platform/core/terminal_text.h"

namespace sinkhole {

bool MemoryLogSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}

size_t MemoryLogSink::Count(std::string_view text) const {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

size_t MemoryLogSink::CountContaining(std::string_view part) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.text.find(part) != std::string::npos;
    }));
}

void FileLogSink::Write(const LogLine& line) {
    const int n = std::snprintf(line_, sizeof line_, "%" PRId64 "\t%.3f\t", line.frame, line.seconds);
    // snprintf returns the length it wanted, not what it stored: a failure (-1) becomes 0 and an
    // overlong 80 becomes 63, the most that line_ holds beside the terminator.
    file_.Write(std::string_view(line_, std::min(static_cast<size_t>(std::max(n, 0)), sizeof line_ - 1)));
    file_.Write(line.text);
    file_.Write("\n");
    file_.Flush();
}

void StderrLogSink::Write(const LogLine& line) {
    if (!all_ && line.level == LogLevel::Info) return;
    const char* prefix = line.level == LogLevel::Error     ? "error: "
                         : line.level == LogLevel::Warning ? "warning: "
                                                           : "";
    // One line each, whatever the text quotes.
    std::fprintf(stderr, "%s%s\n", prefix, TerminalText(line.text).c_str());
}

void Log::Emit(LogLevel level, std::string_view text) {
    LogLine line;
    // Read through the pointer at each line, so the clock's variables must outlive their use here;
    // before SetClock both values are 0.
    line.frame = frame_ ? *frame_ : 0;
    line.seconds = seconds_ ? *seconds_ : 0;
    line.level = level;
    line.text = std::string(text);
    for (auto& s : sinks_)
        s->Write(line);
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::erase(sinks_, sink);
}

} // namespace sinkhole
