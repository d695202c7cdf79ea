#pragma once
/// One problem found in a content file: which file, where in it, and what was expected there.
#include <string>
#include <vector>

namespace sinkhole {

struct ContentProblem {
    std::string file; ///< relative to the content root where the file lies under it
    std::string
        place; ///< a readable path into the file (`objects[2](Round).components.X.y`) or `line 3, column 7`
    std::string message; ///< what is wrong and what was expected
    /// `FILE:PLACE: message`
    std::string Line() const;
};

/// Collects the problems of one file; every problem it adds names that file.
class ProblemSink {
public:
    ProblemSink(std::string file, std::vector<ContentProblem>& out) : file_(std::move(file)), out_(&out) {}
    void Add(std::string place, std::string message) {
        out_->push_back({file_, std::move(place), std::move(message)});
    }
    const std::string& file() const { return file_; }
    size_t count() const { return out_->size(); }

private:
    std::string file_;
    std::vector<ContentProblem>* out_;
};

} // namespace sinkhole
