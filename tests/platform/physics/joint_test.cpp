#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace sinkhole::test {
namespace {

struct PartSpec {
    const char* name;
    int parent; ///< index of the part it hangs from, -1 for the pelvis
    Vec3 position;
    Vec3 boxSize; ///< zero for a capsule
    int capsuleAxis;
    float capsuleLength;
    Vec3 joint; ///< world point where it hangs from its parent
    bool hinge;
    Vec3 axis;
};

// A 12-part figure standing with its feet at y = 0 (before it is lifted).
const PartSpec kParts[] = {
    {"Pelvis", -1, {0, 2.0f, 0}, {0.6f, 0.3f, 0.3f}, 0, 0, {}, false, {}},
    {"Spine", 0, {0, 2.35f, 0}, {0.5f, 0.3f, 0.25f}, 0, 0, {0, 2.17f, 0}, false, {0, 1, 0}},
    {"Chest", 1, {0, 2.7f, 0}, {0.6f, 0.3f, 0.3f}, 0, 0, {0, 2.52f, 0}, false, {0, 1, 0}},
    {"Head", 2, {0, 3.1f, 0}, {0.3f, 0.3f, 0.3f}, 0, 0, {0, 2.9f, 0}, false, {0, 1, 0}},
    {"UpperArmL", 2, {-0.6f, 2.75f, 0}, {}, 0, 0.5f, {-0.32f, 2.75f, 0}, false, {-1, 0, 0}},
    {"LowerArmL", 4, {-1.1f, 2.75f, 0}, {}, 0, 0.5f, {-0.86f, 2.75f, 0}, true, {0, 1, 0}},
    {"UpperArmR", 2, {0.6f, 2.75f, 0}, {}, 0, 0.5f, {0.32f, 2.75f, 0}, false, {1, 0, 0}},
    {"LowerArmR", 6, {1.1f, 2.75f, 0}, {}, 0, 0.5f, {0.86f, 2.75f, 0}, true, {0, 1, 0}},
    {"ThighL", 0, {-0.15f, 1.5f, 0}, {}, 1, 0.7f, {-0.15f, 1.83f, 0}, false, {0, -1, 0}},
    {"ShinL", 8, {-0.15f, 0.8f, 0}, {}, 1, 0.7f, {-0.15f, 1.15f, 0}, true, {1, 0, 0}},
    {"ThighR", 0, {0.15f, 1.5f, 0}, {}, 1, 0.7f, {0.15f, 1.83f, 0}, false, {0, -1, 0}},
    {"ShinR", 10, {0.15f, 0.8f, 0}, {}, 1, 0.7f, {0.15f, 1.15f, 0}, true, {1, 0, 0}},
};
constexpr float kSwing = 40, kTwist = 20, kHingeLow = -10, kHingeHigh = 100;

struct Ragdoll {
    GameObject* root = nullptr;
    std::vector<Rigidbody*> parts;
    std::vector<Vec3> anchorInParent; ///< each joint's anchor in its parent's frame at the start
    std::vector<Quat> restInParent;   ///< each part's rotation relative to its parent at the start

    Ragdoll(PhysicsWorld& w, Vec3 offset) {
        root = &w.world.CreateObject("Enemy");
        root->transform().SetPosition(offset);
        for (const PartSpec& p : kParts) {
            Transform* parent = p.parent < 0 ? &root->transform() : &parts[p.parent]->transform();
            GameObject& o = w.world.CreateObject(p.name, parent);
            o.transform().SetPosition(offset + p.position);
            if (p.capsuleLength > 0) {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.SetDirection(p.capsuleAxis);
                c.SetRadius(0.1f);
                c.SetHeight(p.capsuleLength);
            } else {
                o.AddComponent<BoxCollider>().SetSize(p.boxSize);
            }
            auto& rb = o.AddComponent<Rigidbody>();
            parts.push_back(&rb);
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const PartSpec& p = kParts[i];
            if (p.parent < 0) continue;
            GameObject& o = parts[i]->gameObject();
            const Vec3 anchor = o.transform().InverseTransformPoint(offset + p.joint);
            if (p.hinge) {
                auto& h = o.AddComponent<HingeJoint>();
                h.lowerLimit = kHingeLow;
                h.upperLimit = kHingeHigh;
                h.axis = p.axis;
                h.anchor = anchor;
                h.connectedBody = parts[p.parent];
            } else {
                auto& c = o.AddComponent<ConeTwistJoint>();
                c.swingLimit1 = c.swingLimit2 = kSwing;
                c.twistLimit = kTwist;
                c.axis = p.axis;
                c.anchor = anchor;
                c.connectedBody = parts[p.parent];
            }
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const PartSpec& p = kParts[i];
            const Transform& t = parts[i]->transform();
            const Transform* pt = p.parent < 0 ? nullptr : &parts[p.parent]->transform();
            anchorInParent.push_back(pt ? pt->InverseTransformPoint(offset + p.joint) : Vec3(0));
            restInParent.push_back(pt ? glm::inverse(pt->rotation()) * t.rotation() : Quat(1, 0, 0, 0));
        }
    }

    /// Largest distance between the two sides of any joint, in units.
    float WorstGap() const {
        float worst = 0;
        for (size_t i = 1; i < parts.size(); ++i) {
            const auto* j = parts[i]->gameObject().GetComponent<Joint>();
            const Vec3 mine = parts[i]->transform().TransformPoint(j->anchor);
            const Vec3 theirs = parts[kParts[i].parent]->transform().TransformPoint(anchorInParent[i]);
            worst = std::max(worst, glm::length(mine - theirs));
        }
        return worst;
    }
    /// Largest turn of any part against its parent from the start, in degrees, over its allowance.
    float WorstExcess() const {
        float worst = -1000;
        for (size_t i = 1; i < parts.size(); ++i) {
            const Transform& t = parts[i]->transform();
            const Transform& pt = parts[kParts[i].parent]->transform();
            const Quat turn = glm::inverse(restInParent[i]) * (glm::inverse(pt.rotation()) * t.rotation());
            const float degrees = glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(turn.w))));
            const float allowed = kParts[i].hinge ? std::max(-kHingeLow, kHingeHigh) : kSwing + kTwist;
            worst = std::max(worst, degrees - allowed);
        }
        return worst;
    }
};

TEST(Joint, TwelvePartRagdollStaysConnectedWithinItsLimitsAsItFalls) {
    PhysicsWorld w;
    w.Ground();
    Ragdoll doll(w, Vec3(0, 0.3f, 0));
    doll.parts[3]->SetVelocity(Vec3(6, 0, 3)); // a push on the head so that it tumbles
    w.Steps(1);
    for (Rigidbody* rb : doll.parts) {
        if (auto* j = rb->gameObject().GetComponent<Joint>()) {
            EXPECT_TRUE(j->connected()) << rb->gameObject().name();
        }
    }
    // The impact may stretch a joint for a moment; a joint that gave way would leave a gap of units.
    float gapInFall = 0;
    for (int i = 0; i < 120; ++i) {
        w.Steps(1);
        gapInFall = std::max(gapInFall, doll.WorstGap());
    }
    float gapAtRest = 0, excessAtRest = -1000;
    for (int i = 0; i < 60; ++i) {
        w.Steps(1);
        gapAtRest = std::max(gapAtRest, doll.WorstGap());
        excessAtRest = std::max(excessAtRest, doll.WorstExcess());
    }
    EXPECT_LT(doll.parts[0]->transform().position().y, 1.0f) << "it did not fall";
    EXPECT_LT(gapInFall, 0.3f);
    EXPECT_LT(gapAtRest, 0.05f);
    EXPECT_LT(excessAtRest, 5.0f) << "degrees beyond a limit";
}

// A swallowed enemy's limp body becomes a child of the moving player: it goes where the player takes
// it and still falls.
TEST(Joint, RagdollParentedToAMovingObjectFollowsAndFalls) {
    PhysicsWorld w;
    GameObject& player = w.world.CreateObject("Player");
    Ragdoll doll(w, Vec3(0, 20, 0));
    for (Rigidbody* rb : doll.parts)
        rb->SetKinematic(true);
    w.Steps(5);
    EXPECT_NEAR(doll.parts[0]->transform().position().y, 22, 1e-4f); // kinematic: held
    for (Rigidbody* rb : doll.parts)
        rb->SetKinematic(false);
    doll.root->transform().SetParent(&player.transform());
    for (int i = 1; i <= 25; ++i) {
        player.transform().SetPosition(Vec3(0, 0, 0.4f * float(i))); // 20 units per second
        w.Steps(1);
    }
    const Vec3 pelvis = doll.parts[0]->transform().position();
    EXPECT_NEAR(pelvis.z, 10, 0.5f);
    EXPECT_LT(pelvis.y, 22 - 0.5f * 49 * 0.5f * 0.5f * 0.8f) << "it no longer falls";
    EXPECT_LT(doll.WorstGap(), 0.1f);
}

} // namespace
} // namespace sinkhole::test
