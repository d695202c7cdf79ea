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

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(const LogLine& line) {
    if (!file_) return;
    std::fprintf(file_, "%" PRId64 "\t%.3f\t%s\n", line.frame, line.seconds, line.text.c_str());
    std::fflush(file_);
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
