/*
 * Lets the loose bodies of each scene fall to rest without a player and writes down where they end
 * up. A first session supplies the list of scenes and their poses files; each scene that names one
 * is then run in a session of its own until its bodies sleep or the time is up. Poses, hash and
 * report line come from that run. The first failure ends the loop, and files written before it
 * stay.
 */
#include "app/tools/settle_command.h"

#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/run/runner.h"
#include "app/run/session.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {
namespace {

namespace fs = std::filesystem;

// The reference may come back null after stepping, so both readers test it before use.
struct Placed {
    std::string place;
    Ref<Rigidbody> body;
};

// Holds fewer poses than `bodies` when some were still moving, switched off or gone at the end.
struct Settled {
    std::vector<SettledPose> poses;
    size_t bodies = 0; ///< dynamic bodies the scene places
    double seconds = 0;
};

// Bodies that are gone or inactive count as asleep, so they cannot hold the run up until its time
// limit. An empty list gives true.
bool AllAsleep(const std::vector<Placed>& placed) {
    for (const Placed& p : placed)
        if (Rigidbody* rb = p.body.get(); rb && rb->isActiveAndEnabled() && !rb->IsSleeping()) return false;
    return true;
}

// Steps scene `index` from the places its file gives until its dynamic bodies sleep, and returns the
// poses of those at rest then.
Result<Settled> SettleScene(Session& session, int index, double seconds) {
    std::vector<Placed> placed;
    session.content()->SetBuildListener([&](int built, const std::vector<PlacedObject>& objects) {
        if (built != index) return;
        // Kinematic bodies are left out, since the simulation does not move them to a resting
        // place.
        for (const PlacedObject& o : objects)
            if (Rigidbody* rb = o.object->GetComponentOfExactType<Rigidbody>(); rb && !rb->isKinematic())
                placed.push_back({o.place, rb});
    });
    World& world = session.world();
    // Bullet's own rule decides what is at rest: a body sleeps after its velocities have stayed low for
    // its sleep delay, not after the settled start's few still steps.
    world.Get<Physics>().SetSleepAtRestFromStart(false);
    if (const Result<Done> begun = session.Begin(index); !begun) return Fail(begun.error());
    session.content()->SetBuildListener(nullptr);
    Settled out;
    out.bodies = placed.size();
    // At least one frame runs, even for a scene with no dynamic bodies. With a limit of 20, the
    // loop ends after the first frame that brings the clock to 20 or more.
    do
        world.HeadlessFrame();
    while (world.time.unscaledTime < seconds && !AllAsleep(placed));
    out.seconds = world.time.unscaledTime;
    for (const Placed& p : placed) {
        Rigidbody* rb = p.body.get();
        // Checked again because the loop may have ended on time, with bodies still awake, and a
        // body may have turned kinematic while stepping.
        if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic() || !rb->IsSleeping()) continue;
        const Transform& t = rb->transform();
        out.poses.push_back({p.place, t.localPosition(), t.localRotation()});
    }
    return out;
}

} // namespace

int SettleCommand(const SettleOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path dataDir = fs::temp_directory_path() / ("sinkhole-settle-" + std::to_string(::getpid()));
    // Each call empties the directory first, so no saved data carries over. Designed placement
    // makes a repeated settle start from the scene's own places, not from the last result.
    const auto session = [&] {
        fs::remove_all(dataDir);
        SessionConfig config{dataDir, options.contentRoot, 540, 960, 1, true};
        config.placement = Placement::Designed;
        return Session::Open(config);
    };
    int status = kExitOk;
    const Result<std::unique_ptr<Session>> first = session();
    // Zero after a failed open, which skips the loop and still reaches the cleanup at the end.
    const int scenes = first ? (*first)->content()->sceneCount() : 0;
    if (!first) {
        err << "sinkhole settle: " << first.error() << '\n';
        status = kExitBadInput;
    }
    for (int index = 0; index < scenes && status == kExitOk; ++index) {
        const std::string file = (*first)->content()->settledFile(index);
        if (file.empty()) continue;
        // A fresh session for each scene, so that no scene starts from what another left behind.
        const Result<std::unique_ptr<Session>> s = session();
        if (!s) {
            err << "sinkhole settle: " << s.error() << '\n';
            status = kExitBadInput;
            break;
        }
        auto settled = SettleScene(**s, index, options.seconds);
        if (!settled) {
            err << "sinkhole settle: " << settled.error() << '\n';
            status = kExitBadInput;
            break;
        }
        const fs::path target = options.contentRoot / file;
        const std::string scene = (*first)->content()->sceneName(index);
        if (const Result<Done> written =
                WriteSettledPoses(target, scene, (*s)->content()->objectsHash(index), settled->poses);
            !written) {
            err << "sinkhole settle: " << written.error() << '\n';
            status = kExitWriteFailed;
            break;
        }
        out << scene << ": " << settled->poses.size() << " of " << settled->bodies << " bodies at rest after "
            << settled->seconds << " s: " << file << '\n';
    }
    fs::remove_all(dataDir);
    return status;
}

} // namespace sinkhole::app
