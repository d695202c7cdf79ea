#pragma once
/// `sinkhole bench`: the frame loop and every level of the build headless, as a table.
#include <filesystem>
#include <iosfwd>

namespace sinkhole::app {

struct BenchOptions {
    std::filesystem::path levels;
    double seconds = 60; ///< game seconds per level
};

int BenchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err);

} // namespace sinkhole::app
