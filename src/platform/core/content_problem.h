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
    /// When this problem is only that another file failed ("does not load because FILE failed"): the
    /// problems that led to it, root cause first, each without a `because` of its own. Empty for a
    /// file's own problem.
    std::vector<ContentProblem> because;
    /// `FILE:PLACE: message`, one line: what it quotes of the content shown as `TerminalText` does.
    std::string Line() const;
    /// The lines of `because` and then this problem's own line: what a person fixes first comes first.
    std::vector<std::string> LinesRootCauseFirst() const;
};

/// A problem at `file`:`place` that is only `failed`'s file failing; it carries `failed`'s chain.
ContentProblem DependentProblem(std::string file, std::string place, const ContentProblem& failed);

/// Collects the problems of one file; every problem it adds names that file.
class ProblemSink {
public:
    ProblemSink(std::string file, std::vector<ContentProblem>& out) : file_(std::move(file)), out_(&out) {}
    void Add(std::string place, std::string message) {
        out_->push_back({file_, std::move(place), std::move(message), {}});
    }
    /// `problem` (its message and `because`) at `place` in this file.
    void Add(std::string place, ContentProblem problem) {
        problem.file = file_;
        problem.place = std::move(place);
        out_->push_back(std::move(problem));
    }
    /// A problem that is only `failed`'s file failing (see `DependentProblem`).
    void AddDependent(std::string place, const ContentProblem& failed) {
        out_->push_back(DependentProblem(file_, std::move(place), failed));
    }
    const std::string& file() const { return file_; }
    size_t count() const { return out_->size(); }

private:
    std::string file_;
    std::vector<ContentProblem>* out_;
};

/// The problems of a check in the order a person fixes them: every file's own problems first (each
/// once), then one line for each file that fails because of another, after the file it depends on.
std::vector<ContentProblem> RootCausesFirst(const std::vector<ContentProblem>& problems);

} // namespace sinkhole
