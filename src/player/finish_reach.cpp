#include "player/finish_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "flow/finish_line.h"
#include "platform/core/format.h"
#include "platform/physics/physics.h"
#include "platform/scene/plan_read.h"
#include "platform/track/curve.h"
#include "platform/track/track.h"
#include "player/player_movement.h"

namespace sinkhole {
namespace {

// Samples along the road, at half the box's smaller side apart, so that a road through the box has one
// in it; at most this many (a road longer than that is sampled more coarsely).
constexpr int kMaxSteps = 200000;

struct Road {
    int runnerNode = -1;
    int trackNode = -1;
    track_detail::ArcLengthCurve curve;
};

// The runner's road: the track its follower runs along, in world space.
bool ReadRoad(const Plan& scene, int runnerNode, const ComponentPlan& movement, Road& road) {
    const RefValue* follower = PlannedRef(movement, "sf");
    if (!follower || follower->node < 0 || follower->component < 0) return false;
    const ComponentPlan& followerPlan =
        scene.nodes[static_cast<size_t>(follower->node)].components[static_cast<size_t>(follower->component)];
    const RefValue* trackRef = PlannedRef(followerPlan, "track");
    if (!trackRef || trackRef->node < 0) return false;
    const ComponentPlan* trackPlan = PlannedComponentOf(scene, trackRef->node, TypeOf<Track>());
    if (!trackPlan) return false;
    const auto track = PlannedComponentAs<Track>(*trackPlan);
    std::vector<Vec3> points = track->points, ups = track->ups;
    Vec3 up = track->up;
    if (track->local) {
        const Mat4 m = PlannedWorldMatrix(scene, trackRef->node);
        for (Vec3& p : points)
            p = Vec3(m * Vec4(p, 1));
        for (Vec3& u : ups)
            u = Vec3(m * Vec4(u, 0));
        up = Vec3(m * Vec4(up, 0));
    }
    road.curve.Build(points, ups, up, track->closed);
    // A track without length warns of it itself; one too long to measure is not a road to check.
    if (!(road.curve.length() > 0) || !std::isfinite(road.curve.length())) return false;
    road.runnerNode = runnerNode;
    road.trackNode = trackRef->node;
    return true;
}

// How far the road stays from the finish line's box across the road (its local x and z): 0 when it runs
// through it; `atEnd` when the nearest place is the road's end.
float Miss(const Road& road, const Mat4& toLine, Vec3 center, Vec3 size, bool& atEnd) {
    const float length = road.curve.length();
    // A counted loop: on a very long road a small step would not move a float distance at all.
    const float step = std::max(std::min(size.x, size.z) / 2, 0.01f);
    const int steps =
        static_cast<int>(std::clamp(std::ceil(length / step), 1.0f, static_cast<float>(kMaxSteps)));
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= steps; ++i) {
        const float d = i == steps ? length : length * static_cast<float>(i) / static_cast<float>(steps);
        const Vec3 p = Vec3(toLine * Vec4(road.curve.Position(d), 1)) - center;
        const float dx = std::max(std::abs(p.x) - size.x / 2, 0.0f);
        const float dz = std::max(std::abs(p.z) - size.z / 2, 0.0f);
        const float miss = std::hypot(dx, dz);
        if (miss <= nearest) {
            nearest = miss;
            atEnd = i == steps;
        }
        if (miss == 0) break;
    }
    return nearest;
}

} // namespace

void CheckFinishReach(const Plan& scene, ProblemSink& sink) {
    Road road;
    for (size_t n = 0; n < scene.nodes.size() && road.runnerNode < 0; ++n)
        if (const ComponentPlan* movement =
                PlannedComponentOf(scene, static_cast<int>(n), TypeOf<PlayerMovement>()))
            ReadRoad(scene, static_cast<int>(n), *movement, road);
    if (road.runnerNode < 0) return;
    for (size_t n = 0; n < scene.nodes.size(); ++n) {
        const int line = static_cast<int>(n);
        if (!PlannedComponentOf(scene, line, TypeOf<FinishLine>())) continue;
        const ComponentPlan* boxPlan = PlannedComponentOf(scene, line, TypeOf<BoxCollider>());
        if (!boxPlan) continue;
        const auto box = PlannedComponentAs<BoxCollider>(*boxPlan);
        bool atEnd = false;
        const float miss =
            Miss(road, glm::inverse(PlannedWorldMatrix(scene, line)), box->center(), box->size(), atEnd);
        if (miss == 0) continue;
        const NodePlan& runner = scene.nodes[static_cast<size_t>(road.runnerNode)];
        const NodePlan& track = scene.nodes[static_cast<size_t>(road.trackNode)];
        sink.Add(scene.nodes[n].place,
                 "the runner " + runner.place + " cannot reach this finish line: its track " + track.place +
                     (atEnd ? " ends " : " passes ") + FloatToText(std::round(miss * 10) / 10) +
                     (atEnd ? " m before the line's trigger box" : " m beside the line's trigger box") +
                     "; expected the track to run through it");
    }
}

} // namespace sinkhole
