#pragma once
/// `sinkhole check [FILE...]`: one line per content problem, `FILE:PLACE: message`; 0 clean, 1 problems.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sinkhole::app {
int CheckCommand(const std::filesystem::path& levels, const std::vector<std::string>& files, std::ostream& out,
                 std::ostream& err);
}
