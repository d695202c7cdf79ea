#pragma once
/// `sinkhole check [FILE...]`: one line per content problem, `FILE:PLACE: message`, and the count of
/// problems on standard error; when clean, one line on standard output that says what was checked
/// ("levels/: 8 scenes, 37 prefabs, 32 clips: no problems", the scenes being the build list's levels
/// after the boot scene; "2 files: no problems" for files named). Exit status 0 clean, 1 problems.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sinkhole::app {
int CheckCommand(const std::filesystem::path& levels, const std::vector<std::string>& files,
                 std::ostream& out, std::ostream& err);
}
