/*
 * Turns an argument list into one shell command, runs it through popen and gathers its output and
 * exit code into a single result. The file helpers then read back what the run left on disk, as
 * plain text, one JSON value or JSON lines, and a filter picks out the events of one type.
 */
#include "run_game.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sinkhole::e2e {

namespace {
// Single quotes stop the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
} // namespace

RunResult RunSinkhole(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::string command;
    if (!environment.empty()) {
        command = "env";
        for (const std::string& e : environment)
            command += " " + Quote(e);
        command += " ";
    }
    command += Quote(SINKHOLE_BINARY);
    for (const std::string& a : args)
        command += " " + Quote(a);
    // The pipe carries standard output alone, so standard error is merged into it; the empty input
    // means a read from it ends at once.
    command += " 2>&1 </dev/null";
    RunResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.output.append(buf.data(), n);
    const int status = ::pclose(pipe);
    // An abnormal end gives -1, the same value as a failed popen.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& events, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("type", "") == type) out.push_back(e);
    return out;
}

} // namespace sinkhole::e2e
