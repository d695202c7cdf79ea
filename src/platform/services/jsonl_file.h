#pragma once
// An append-only file of JSON lines for the local service backends.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace sinkhole {

class Log;

/// Appends one JSON object per line, flushed per line. A file that cannot be opened or written is
/// reported once in the log; the calls then go on without it (the game never stops for a service log).
class JsonlFile {
public:
    JsonlFile(std::filesystem::path path, Log& log) : path_(std::move(path)), log_(log) {}
    ~JsonlFile();
    JsonlFile(const JsonlFile&) = delete;
    JsonlFile& operator=(const JsonlFile&) = delete;

    void Append(const nlohmann::json& line);
    const std::filesystem::path& path() const { return path_; }

private:
    void ReportOnce(const char* what);

    std::filesystem::path path_;
    Log& log_;
    std::FILE* file_ = nullptr;
    bool reported_ = false;
};

/// A JSON number for a 32-bit float, as its shortest text reads (0.1f gives 0.1, not 0.100000001).
nlohmann::json FloatJson(float value);

} // namespace sinkhole
