/*
 * Hands out reference-counted Bullet shapes, one per distinct kind and size. `Use` finds or makes
 * the entry and adds a use; the `SharedShape` it returns gives that use back through `Release`
 * when destroyed or overwritten, and the last one removes the entry. Handles point at the library
 * and the entry directly, so the library must stay at its address while handles exist.
 */
#include "platform/physics/shape_library.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <bit>
#include <cassert>
#include <cstdint>

namespace sinkhole::physics {

std::unique_ptr<btCollisionShape> MakeBulletShape(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box:
        return std::make_unique<btBoxShape>(s.halfExtents);
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule:
        // Bullet's capsule height leaves out the round caps: radius 0.5 and half height 1 give
        // height 2 and a total length of 3.
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
        return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
    }
    return std::make_unique<btSphereShape>(s.radius);
}

SharedShape::SharedShape(SharedShape&& o) noexcept : library_(o.library_), entry_(o.entry_) {
    o.library_ = nullptr;
    o.entry_ = nullptr;
}

SharedShape& SharedShape::operator=(SharedShape&& o) noexcept {
    if (this != &o) {
        // If both handles share an entry, `o` still holds its own use, so this cannot drop the
        // shape being taken over.
        if (library_) library_->Release(entry_);
        library_ = o.library_;
        entry_ = o.entry_;
        o.library_ = nullptr;
        o.entry_ = nullptr;
    }
    return *this;
}

SharedShape::~SharedShape() {
    if (library_) library_->Release(entry_);
}

size_t ShapeLibrary::KeyHash::operator()(const SharedShapeKey& k) const {
    size_t h = static_cast<size_t>(k.kind) * 31 + static_cast<size_t>(k.axis);
    // Hashes the bits, as `operator==` compares them, so equal keys hash alike; 0 and -0 count as
    // different sizes.
    for (float f : {k.a, k.b, k.c})
        h = h * 0x9e3779b97f4a7c15ull + BitCast<uint32_t>(f);
    return h;
}

SharedShape ShapeLibrary::Use(const WorldShape& shape) {
    SharedShapeKey key{shape.kind, 0, 0, 0, 0};
    switch (shape.kind) {
    case ShapeKind::Box:
        key.a = shape.halfExtents.x(), key.b = shape.halfExtents.y(), key.c = shape.halfExtents.z();
        break;
    case ShapeKind::Sphere:
        key.a = shape.radius;
        break;
    case ShapeKind::Capsule:
        key.axis = shape.axis, key.a = shape.radius, key.b = shape.halfHeight;
        break;
    }
    SharedShapeEntry& entry = shapes_[key];
    if (!entry.shape) {
        entry.shape = MakeBulletShape(shape);
        // Kept in the entry so that `Release` can find the map node from the entry pointer alone.
        entry.key = key;
    }
    ++entry.uses;
    SharedShape use;
    use.library_ = this;
    use.entry_ = &entry;
    return use;
}

void ShapeLibrary::Release(SharedShapeEntry* entry) {
    assert(entry && entry->uses > 0 && "a shared shape released twice");
    if (--entry->uses > 0) return;
    shapes_.erase(entry->key);
}

} // namespace sinkhole::physics
