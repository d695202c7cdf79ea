#include "platform/core/content_problem.h"

#include <set>

#include "platform/core/terminal_text.h"

namespace sinkhole {

std::string ContentProblem::Line() const {
    // One line whatever the content quoted holds (a key with a newline, an escape sequence).
    return TerminalText(file + ":" + place + ": " + message);
}

std::vector<std::string> ContentProblem::LinesRootCauseFirst() const {
    std::vector<std::string> lines;
    for (const ContentProblem& p : because)
        lines.push_back(p.Line());
    lines.push_back(Line());
    return lines;
}

ContentProblem DependentProblem(std::string file, std::string place, const ContentProblem& failed) {
    ContentProblem p{std::move(file), std::move(place), "does not load because " + failed.file + " failed",
                     failed.because};
    ContentProblem cause = failed;
    cause.because.clear();
    p.because.push_back(std::move(cause));
    return p;
}

std::vector<ContentProblem> RootCausesFirst(const std::vector<ContentProblem>& problems) {
    // Each problem as its chain, root cause first; the depth of a link is its place in the chain.
    std::vector<std::vector<ContentProblem>> chains;
    size_t deepest = 0;
    for (const ContentProblem& p : problems) {
        std::vector<ContentProblem> chain = p.because;
        chain.push_back(p);
        chain.back().because.clear();
        deepest = std::max(deepest, chain.size());
        chains.push_back(std::move(chain));
    }
    std::vector<ContentProblem> out;
    std::set<std::string> given, dependentFiles;
    for (size_t depth = 0; depth < deepest; ++depth)
        for (const std::vector<ContentProblem>& chain : chains) {
            if (depth >= chain.size()) continue;
            const ContentProblem& p = chain[depth];
            const bool fresh =
                depth == 0 ? given.insert(p.Line()).second : dependentFiles.insert(p.file).second;
            if (fresh) out.push_back(p);
        }
    return out;
}

} // namespace sinkhole
