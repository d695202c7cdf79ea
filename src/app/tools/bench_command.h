#pragma once
/// `sinkhole bench`: the frame loop; every level of the build played headless by the collecting
/// autopilot to its result panel (or a time limit), as x real time and the shares of the stages;
/// level loads and resident memory over 200 loads.
#include <filesystem>
#include <iosfwd>

namespace sinkhole::app {

struct BenchOptions {
    std::filesystem::path contentRoot;
    double seconds =
        150; ///< game seconds per level at most: long enough for every shipped level to reach its panel
    int rounds = 5; ///< rounds of every level; the table shows medians
};

int BenchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err);

} // namespace sinkhole::app
