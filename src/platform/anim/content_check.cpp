// The `anim/` checker behind `sinkhole check`: the shape of every controller and clip, and that the
// clips a controller names exist. Whether an event's method exists depends on the object that plays
// the clip, so only its name's shape is checked here.
#include <filesystem>
#include <mutex>

#include "platform/anim/anim.h"
#include "platform/anim/anim_parse.h"
#include "platform/scene/scene.h"

namespace sinkhole {
namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct CheckerState {
    std::mutex mutex;
    fs::path root;
    bool registered = false;
};

CheckerState& State() {
    static CheckerState state;
    return state;
}

void CheckAnimFile(const fs::path& root, const fs::path& file, const nlohmann::json& doc,
                   std::vector<ContentProblem>& out) {
    const std::string label = file.generic_string();
    ProblemSink sink(label, out);
    if (EndsWith(label, ".clip.json")) {
        (void)anim_detail::ParseClip(doc, sink);
        return;
    }
    if (!EndsWith(label, ".controller.json")) {
        sink.Add("file", "expected an animation controller (NAME.controller.json) or clip (NAME.clip.json)");
        return;
    }
    const anim_detail::ControllerSpec entry = anim_detail::ParseControllerSpec(doc, sink);
    if (root.empty()) return;
    std::error_code ec;
    for (const anim_detail::StateSpec& s : entry.states)
        if (!s.clip.empty() && !fs::is_regular_file(root / s.clip, ec))
            sink.Add(s.place + ".clip", "clip file '" + s.clip + "' does not exist");
}

} // namespace

void RegisterAnimContentChecker(const fs::path& contentRoot) {
    CheckerState& state = State();
    std::lock_guard lock(state.mutex);
    state.root = contentRoot;
    if (state.registered) return;
    state.registered = true;
    RegisterContentChecker(
        "anim/", [](const fs::path& file, const nlohmann::json& doc, std::vector<ContentProblem>& out) {
            fs::path root;
            {
                std::lock_guard inner(State().mutex);
                root = State().root;
            }
            CheckAnimFile(root, file, doc, out);
        });
}

} // namespace sinkhole
