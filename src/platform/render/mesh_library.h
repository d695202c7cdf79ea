#pragma once
/// Procedural meshes, built on the processor once per name and drawn by id.
///
/// Sizes follow the usual engine primitives so scenes can scale them by eye: box 1 x 1 x 1, sphere of
/// diameter 1, cylinder and capsule of diameter 1 and height 2, cone of base diameter 1 and height 1
/// (base at y = 0), plane 10 x 10 and disc of diameter 1 facing +y, torus of outer diameter 1 lying in
/// the xz plane; all centred on the origin except the cone. Composites ("character", "car", "coin")
/// are several primitives merged into one mesh, each with its own shade of the main colour.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole::render {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    /// Multiplies the material colour (two-tone composites, the darkening pit wall); 0 to 1.
    float shade = 1;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; ///< triangles
    Vec3 boundsMin{0}, boundsMax{0};
};

/// The meshes of one renderer, by name; ids are stable for the library's life.
class MeshLibrary {
public:
    MeshLibrary();
    /// The id of a mesh name, building it on first use; an unknown name gets the box (and `known`
    /// false) so a typo shows as a box rather than nothing.
    int Resolve(std::string_view name, bool* known = nullptr);
    const MeshData& mesh(int id) const { return meshes_[static_cast<size_t>(id)]; }
    /// The coarser version of a mesh for items small on the screen (the same id where none is coarser).
    int lowDetail(int id) const { return low_[static_cast<size_t>(id)]; }
    int count() const { return static_cast<int>(meshes_.size()); }
    /// Ids of the meshes the renderer itself needs.
    int pitId() const { return pit_; }
    int discId() const { return disc_; }

private:
    std::vector<std::string> names_;
    std::vector<MeshData> meshes_;
    std::vector<int> low_;
    int pit_ = -1, disc_ = -1;
};

/// The mesh of a name (coarser curves with `lowDetail`), or false for a name no builder knows.
bool BuildMesh(std::string_view name, MeshData& out, bool lowDetail = false);
/// The names `BuildMesh` knows (primitives first).
const std::vector<std::string>& MeshNames();
/// The inside of an opening: a wall of radius 1 from y = 0 down to y = -1 with normals facing the
/// axis, shaded from 1 at the rim to `floorShade` at the bottom, and its floor.
MeshData BuildPit(float floorShade = 0.15f);

} // namespace sinkhole::render
