#pragma once
// Bullet shapes shared by every collider of one kind and size, as a scene of many equal items wants:
// Bullet reads a shape's sizes and never writes them, so one shape serves any number of objects, and
// stepping them reads one shape instead of one per collider. Private to the physics module.
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "platform/core/std_compat.h"
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/physics/shape_overlap.h"

namespace sinkhole::physics {

/// A Bullet shape of the primitive's kind and size (its pose is not read), owned by the caller.
std::unique_ptr<btCollisionShape> MakeBulletShape(const WorldShape& shape);

class ShapeLibrary;
struct SharedShapeEntry;

/// One use of a shared shape; the shape goes when its last use does.
class SharedShape {
public:
    SharedShape() = default;
    SharedShape(SharedShape&& o) noexcept;
    SharedShape& operator=(SharedShape&& o) noexcept;
    ~SharedShape();
    btCollisionShape* get() const;

private:
    friend class ShapeLibrary;
    ShapeLibrary* library_ = nullptr;
    SharedShapeEntry* entry_ = nullptr;
};

/// The sizes that tell shapes apart, bit for bit (unused ones zero).
struct SharedShapeKey {
    ShapeKind kind;
    int axis;
    float a, b, c;
    friend bool operator==(const SharedShapeKey& x, const SharedShapeKey& y) {
        return x.kind == y.kind && x.axis == y.axis && BitCast<uint32_t>(x.a) == BitCast<uint32_t>(y.a) &&
               BitCast<uint32_t>(x.b) == BitCast<uint32_t>(y.b) &&
               BitCast<uint32_t>(x.c) == BitCast<uint32_t>(y.c);
    }
};

struct SharedShapeEntry {
    std::unique_ptr<btCollisionShape> shape;
    SharedShapeKey key;
    int uses = 0;
};

inline btCollisionShape* SharedShape::get() const {
    return entry_ ? entry_->shape.get() : nullptr;
}

class ShapeLibrary {
public:
    /// The shape of this kind and size, made on its first use. The library must outlive every use.
    SharedShape Use(const WorldShape& shape);
    size_t size() const { return shapes_.size(); }

private:
    friend class SharedShape;
    struct KeyHash {
        size_t operator()(const SharedShapeKey& k) const;
    };
    void Release(SharedShapeEntry* entry);
    std::unordered_map<SharedShapeKey, SharedShapeEntry, KeyHash> shapes_; ///< nodes stay where they are
};

} // namespace sinkhole::physics
