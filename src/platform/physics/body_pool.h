#pragma once
// Bullet's rigid bodies side by side in blocks, in the order they are made, instead of each in its own
// allocation among the game objects, components and states made with it: Bullet's step walks every
// body several times, and bodies packed together take far fewer cache lines and pages than bodies
// strewn over the heap. Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <new>
#include <vector>

namespace sinkhole::physics {

class BodyPool {
public:
    /// Gives the body's place back to the pool it came from.
    struct Release {
        BodyPool* pool = nullptr;
        void operator()(btRigidBody* body) const {
            body->~btRigidBody();
            pool->free_.push_back(reinterpret_cast<Slot*>(body));
        }
    };
    using Ptr = std::unique_ptr<btRigidBody, Release>;

    BodyPool() = default;
    BodyPool(const BodyPool&) = delete;
    BodyPool& operator=(const BodyPool&) = delete;

    /// A body in the first free place; every body made must be released before the pool goes.
    Ptr Make(const btRigidBody::btRigidBodyConstructionInfo& info) {
        Slot* slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (blocks_.empty() || used_ == kPerBlock) {
                blocks_.push_back(std::unique_ptr<Slot[]>(
                    new Slot[kPerBlock])); // default-initialised: raw bytes, no zeroing
                used_ = 0;
            }
            slot = &blocks_.back()[used_++];
        }
        return Ptr(new (slot->bytes) btRigidBody(info), Release{this});
    }

private:
    static constexpr size_t kPerBlock = 64;
    struct Slot {
        alignas(btRigidBody) unsigned char bytes[sizeof(btRigidBody)];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<Slot*> free_;
    size_t used_ = 0;
};

} // namespace sinkhole::physics
