#include "platform/services/jsonl_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace sinkhole {

JsonlFile::~JsonlFile() {
    if (file_) std::fclose(file_);
}

void JsonlFile::Append(const nlohmann::json& line) {
    // Opening is retried on later lines: a folder that appears later (or a full disk that frees up)
    // brings the log back, while the report stays a single line.
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "ab");
        if (!file_) return ReportOnce("cannot be opened");
    }
    const std::string text = line.dump() + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        ReportOnce("cannot be written");
        std::fclose(file_);
        file_ = nullptr;
    }
}

void JsonlFile::ReportOnce(const char* what) {
    if (reported_) return;
    reported_ = true;
    log_.Warning("service log " + path_.string() + " " + what + " (" + std::strerror(errno) +
                 "); the game goes on without it");
}

nlohmann::json FloatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    // The JSON reader is locale-independent, unlike strtod.
    return nlohmann::json::parse(FloatToText(value));
}

} // namespace sinkhole
