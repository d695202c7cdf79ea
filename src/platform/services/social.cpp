// The desktop social SDK: deferred initialisation, run events, and the local (file) backend.
#include <variant>

#include "platform/core/fault.h"
#include "platform/core/world.h"
#include "platform/services/jsonl_file.h"
#include "platform/services/services.h"

namespace sinkhole {
namespace {

// Sends social calls to two places: the backend, through the virtual Record, and the world's run
// events, through Emit. Initialisation is deferred: Init only queues its callback with the current
// frame number, and DeliverPending, run by a Stage::Input hook, completes it in a later frame.
// That completion goes to Record but not to Emit. The install functions at the end create an SDK,
// add the hook and provide the SDK to the world; without the hook a queued callback would never
// run.
nlohmann::json ValueJson(const Value& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            // Floats are picked out before the general case so that they go through FloatJson, as
            // the value to sum does.
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, float>)
                return FloatJson(x);
            else
                return x;
        },
        v);
}

nlohmann::json ParamsJson(const std::map<std::string, Value>& params) {
    // Starting from an explicit object makes an empty map come out as {} and not as null.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : params)
        out[key] = ValueJson(value);
    return out;
}

const char* ActionName(SocialCall::Kind kind) {
    switch (kind) {
    case SocialCall::Kind::Init:
        return "init";
    case SocialCall::Kind::InitComplete:
        return "init_complete";
    case SocialCall::Kind::Activate:
        return "activate";
    case SocialCall::Kind::Event:
        return "event";
    }
    return "?";
}

/// Appends every call to `<data-dir>/social.jsonl`.
class LocalSocialSdk final : public DesktopSocialSdk {
public:
    LocalSocialSdk(World& w, std::string appId, const std::filesystem::path& dataDir)
        : DesktopSocialSdk(w), appId_(std::move(appId)), file_(dataDir / kSocialFileName, w.log) {}

protected:
    void Record(const SocialCall& call) override {
        nlohmann::json line = {{"frame", world().time.frameCount},
                               {"t", world().time.unscaledTime},
                               {"action", ActionName(call.kind)}};
        if (call.kind == SocialCall::Kind::Init) line["app_id"] = appId_;
        if (call.kind == SocialCall::Kind::Event) {
            line["name"] = call.name;
            // The key is written as null when no value was given, whereas the run event in
            // LogAppEvent leaves it out.
            line["value_to_sum"] = call.valueToSum ? FloatJson(*call.valueToSum) : nlohmann::json(nullptr);
            line["params"] = ParamsJson(call.params);
        }
        file_.Append(line);
    }

private:
    std::string appId_;
    JsonlFile file_;
};

template <class Sdk> void AddDeliveryHook(World& world, const std::shared_ptr<Sdk>& sdk) {
    // Weak: the hook outlives a module that is replaced.
    world.AddHook(Stage::Input, [weak = std::weak_ptr<Sdk>(sdk)] {
        // Once the SDK is gone, lock gives null and the hook does nothing.
        if (auto s = weak.lock()) s->DeliverPending();
    });
}

} // namespace

void DesktopSocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideGame*/) {
    // The desktop SDK never covers the game, so the hide callback is never called.
    pending_.push_back({world_.time.frameCount, std::move(onInitComplete)});
    Record({SocialCall::Kind::Init, {}, {}, {}});
    world_.Emit("social", {{"action", "init"}});
}

void DesktopSocialSdk::DeliverPending() {
    if (pending_.empty()) return;
    const int64_t frame = world_.time.frameCount;
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Strictly earlier: an Init in frame 10 stays queued for the whole of frame 10, even if
        // this runs after it, and is due from frame 11.
        if (it->requestedFrame < frame) {
            due.push_back(std::move(it->onComplete));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // Two Init calls due together run two callbacks but record one init_complete; a later Init
    // gets its callback and no further record. The flag is set before any callback runs.
    if (!initialized_) {
        initialized_ = true;
        Record({SocialCall::Kind::InitComplete, {}, {}, {}});
    }
    // A completion may call Init again: it was moved out first, and each runs behind its own barrier.
    for (auto& fn : due)
        if (fn) RunGuarded(nullptr, "social init complete", fn);
}

void DesktopSocialSdk::ActivateApp() {
    Record({SocialCall::Kind::Activate, {}, {}, {}});
    world_.Emit("social", {{"action", "activate"}});
}

void DesktopSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                   const std::map<std::string, Value>& params) {
    Record({SocialCall::Kind::Event, name, valueToSum, params});
    nlohmann::json fields = {{"action", "event"}, {"name", name}, {"params", ParamsJson(params)}};
    if (valueToSum) fields["value_to_sum"] = FloatJson(*valueToSum);
    world_.Emit("social", std::move(fields));
}

std::shared_ptr<SocialSdk> InstallLocalSocialSdk(World& world, const Settings& settings,
                                                 const std::filesystem::path& dataDir) {
    auto sdk = std::make_shared<LocalSocialSdk>(world, settings.services.socialAppId, dataDir);
    AddDeliveryHook(world, sdk);
    world.Provide<SocialSdk>(sdk);
    return sdk;
}

// The world gets the SDK as a SocialSdk, while the caller gets the concrete type, sharing the same
// object.
std::shared_ptr<RecordingSocialSdk> InstallRecordingSocialSdk(World& world) {
    auto sdk = std::make_shared<RecordingSocialSdk>(world);
    AddDeliveryHook(world, sdk);
    world.Provide<SocialSdk>(sdk);
    return sdk;
}

} // namespace sinkhole
