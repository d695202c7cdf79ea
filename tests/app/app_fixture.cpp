/*
 * Carries an app test from a copied content root to a result it can compare: options point a run
 * at its folders, the run is stepped until it says it is done, and its text or JSON output is read
 * back.
 */
#include "app_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "source_paths.h"

namespace sinkhole::test {

void CopyFixture(const std::string& fixture, const std::filesystem::path& to) {
    // Without an overwrite option, a file already present in `to` makes the copy throw.
    std::filesystem::copy(std::filesystem::path(SINKHOLE_TEST_FIXTURES) / fixture, to,
                          std::filesystem::copy_options::recursive);
}

app::RunOptions RunIn(const std::filesystem::path& levels, const std::filesystem::path& data) {
    app::RunOptions o;
    o.contentRoot = levels;
    o.dataDir = data;
    return o;
}

int PlayToEnd(const app::RunOptions& o, std::function<float(int)> seconds) {
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    if (!started) {
        // A run that cannot start fails the calling test with its messages, and its error code is
        // still returned.
        ADD_FAILURE() << err.str();
        return started.error();
    }
    const std::unique_ptr<app::Run> run = std::move(started).value();
    for (int i = 0; seconds ? run->Step(seconds(i)) : run->Step(); ++i) {
    }
    return run->Finish(err);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

nlohmann::json ReportOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    nlohmann::json report = nlohmann::json::parse(in);
    report.erase("wall_seconds");
    return report;
}

int Shell(const std::string& line) {
    // `system` returns a wait status, not the exit code, so it has to be unpacked first.
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

} // namespace sinkhole::test
