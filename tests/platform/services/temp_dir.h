/*
 * Extends the temporary folder with two read-only views, a file as lines and the folder as file
 * names, which tests compare with expected lists.
 */
#pragma once
// The services' tests read whole lines and folder listings of their data folder.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace sinkhole::test {

struct TempDir : TempFolder {
    TempDir() : TempFolder("sinkhole-services") {}
    std::vector<std::string> Lines(const std::string& name) const {
        std::vector<std::string> lines;
        std::istringstream in(Read(name));
        // A newline at the end of the file adds no empty entry, so the count equals the number of
        // records written.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Lists one level in no defined order, so sort the result before comparing more than one
        // name.
        for (const auto& e : std::filesystem::directory_iterator(path()))
            names.push_back(e.path().filename());
        return names;
    }
};

} // namespace sinkhole::test
