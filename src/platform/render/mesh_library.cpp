// Procedural meshes: primitives as surfaces of revolution or boxes, composites merged from them.
#include "platform/render/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace sinkhole::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// How finely curved surfaces are cut: segments around the axis, steps along a quarter arc.
struct Detail {
    int around = 24;
    int quarter = 8;
};
constexpr Detail kFull{24, 8}, kLow{10, 3};

// One point of a profile turned about the y axis: distance from the axis, height, and the normal's
// (outward, up) components in the profile plane.
struct ProfilePoint {
    float r, y, nr, ny;
};
using Strip = std::vector<ProfilePoint>;

// Turns each strip of the profile about +y. Strips are separate so that creases (a cylinder's rim)
// keep two normals.
void Lathe(MeshData& m, const std::vector<Strip>& strips, int segments, float shade = 1) {
    for (const Strip& strip : strips) {
        const auto base = static_cast<uint32_t>(m.vertices.size());
        const auto rowLength = static_cast<uint32_t>(strip.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            for (const ProfilePoint& p : strip) {
                const Vec3 n = glm::normalize(Vec3(p.nr * c, p.ny, p.nr * sn));
                m.vertices.push_back({Vec3(p.r * c, p.y, p.r * sn), n, shade});
            }
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
            for (uint32_t i = 0; i + 1 < rowLength; ++i) {
                const uint32_t a = base + s * rowLength + i, b = a + rowLength;
                m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
    }
}

// Half a sphere's arc from the pole at `fromAngle` to `toAngle` (radians from +y), centre `cy`.
Strip Arc(float radius, float cy, float fromAngle, float toAngle, int steps) {
    Strip s;
    for (int i = 0; i <= steps; ++i) {
        const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
        s.push_back({radius * std::sin(t), cy + radius * std::cos(t), std::sin(t), std::cos(t)});
    }
    return s;
}

void Box(MeshData& m, const Detail&) {
    static const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes across the face, so the four corners are n/2 +- u/2 +- v/2.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float su = (k == 1 || k == 2) ? 0.5f : -0.5f, sv = k >= 2 ? 0.5f : -0.5f;
            m.vertices.push_back({n * 0.5f + u * su + v * sv, n, 1});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void Sphere(MeshData& m, const Detail& d) {
    Lathe(m, {Arc(0.5f, 0, 0, kPi, 2 * d.quarter)}, d.around);
}
void Cylinder(MeshData& m, const Detail& d) {
    Lathe(m,
          {{{0, 1, 0, 1}, {0.5f, 1, 0, 1}},
           {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}},
           {{0.5f, -1, 0, -1}, {0, -1, 0, -1}}},
          d.around);
}
void Capsule(MeshData& m, const Detail& d) {
    Strip s = Arc(0.5f, 0.5f, 0, kPi / 2, d.quarter);
    Strip lower = Arc(0.5f, -0.5f, kPi / 2, kPi, d.quarter);
    s.insert(s.end(), lower.begin(), lower.end());
    Lathe(m, {s}, d.around);
}
void Cone(MeshData& m, const Detail& d) {
    // The side's normal leans out of the slope: (height, radius) normalised, here (1, 0.5).
    const float nr = 1 / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
    Lathe(m, {{{0, 1, nr, ny}, {0.5f, 0, nr, ny}}, {{0.5f, 0, 0, -1}, {0, 0, 0, -1}}}, d.around);
}
void Disc(MeshData& m, const Detail& d) {
    Lathe(m, {{{0, 0, 0, 1}, {0.5f, 0, 0, 1}}}, d.around);
}
void Plane(MeshData& m, const Detail&) {
    const Vec3 n(0, 1, 0);
    m.vertices = {{{-5, 0, -5}, n, 1}, {{5, 0, -5}, n, 1}, {{5, 0, 5}, n, 1}, {{-5, 0, 5}, n, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
}
void Torus(MeshData& m, const Detail& d) {
    constexpr float tube = 0.125f, ring = 0.5f - tube;
    Strip s;
    const int steps = 4 * (d.quarter / 2 + 1); // a multiple of 4 reaches the top and the bottom
    for (int i = 0; i <= steps; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        s.push_back({ring + tube * std::cos(t), tube * std::sin(t), std::cos(t), std::sin(t)});
    }
    Lathe(m, {s}, d.around);
}

// Appends `part` moved by `at` (normals by its inverse transpose) with `shade`.
using BuildFn = void (*)(MeshData&, const Detail&);
void Append(MeshData& m, const Detail& d, BuildFn build, const Mat4& at, float shade) {
    MeshData part;
    build(part, d);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(at)));
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vertex& v : part.vertices)
        m.vertices.push_back(
            {Vec3(at * Vec4(v.position, 1)), glm::normalize(normalMatrix * v.normal), shade});
    for (uint32_t i : part.indices)
        m.indices.push_back(base + i);
}
Mat4 Place(Vec3 position, Vec3 scale, Vec3 eulerDegrees = Vec3(0)) {
    return glm::translate(Mat4(1), position) * glm::mat4_cast(QuatFromEuler(eulerDegrees)) *
           glm::scale(Mat4(1), scale);
}

// About 1.8 tall, feet at y = 0, facing +z.
void Character(MeshData& m, const Detail& d) {
    Append(m, d, Capsule, Place({0, 1.05f, 0}, {0.7f, 0.42f, 0.5f}), 1);
    Append(m, d, Sphere, Place({0, 1.72f, 0}, Vec3(0.46f)), 0.95f);
    Append(m, d, Sphere, Place({0, 1.76f, 0.2f}, {0.3f, 0.1f, 0.08f}), 0.2f); // eyes band: which way it faces
    for (float side : {-1.0f, 1.0f}) {
        Append(m, d, Cylinder, Place({0.17f * side, 0.33f, 0}, {0.22f, 0.33f, 0.22f}), 0.55f);
        Append(m, d, Capsule, Place({0.45f * side, 1.05f, 0}, {0.17f, 0.3f, 0.17f}, {0, 0, 12 * side}), 0.8f);
    }
}
// About 1 wide, 0.8 high and 2 long, wheels on the ground at y = 0, facing +z.
void Car(MeshData& m, const Detail& d) {
    Append(m, d, Box, Place({0, 0.42f, 0}, {1, 0.38f, 2}), 1);
    Append(m, d, Box, Place({0, 0.78f, -0.15f}, {0.84f, 0.34f, 1.0f}), 0.7f);
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.65f, 0.65f})
            Append(m, d, Cylinder, Place({x, 0.2f, z}, {0.4f, 0.07f, 0.4f}, {0, 0, 90}), 0.22f);
}
// Diameter 1, thickness 0.1, its faces towards +z and -z.
void Coin(MeshData& m, const Detail& d) {
    Append(m, d, Cylinder, Place({0, 0, 0}, {1, 0.05f, 1}, {90, 0, 0}), 1);
    Append(m, d, Torus, Place({0, 0, 0}, {1.02f, 1.2f, 1.02f}, {90, 0, 0}), 0.8f);
}

struct Builder {
    const char* name;
    BuildFn build;
};
constexpr Builder kBuilders[] = {{"box", Box},         {"sphere", Sphere}, {"cylinder", Cylinder},
                                 {"capsule", Capsule}, {"cone", Cone},     {"torus", Torus},
                                 {"plane", Plane},     {"disc", Disc},     {"character", Character},
                                 {"car", Car},         {"coin", Coin}};

void ComputeBounds(MeshData& m) {
    if (m.vertices.empty()) return;
    m.boundsMin = m.boundsMax = m.vertices.front().position;
    for (const Vertex& v : m.vertices) {
        m.boundsMin = glm::min(m.boundsMin, v.position);
        m.boundsMax = glm::max(m.boundsMax, v.position);
    }
}

} // namespace

bool BuildMesh(std::string_view name, MeshData& out, bool lowDetail) {
    for (const Builder& b : kBuilders)
        if (name == b.name) {
            out = {};
            b.build(out, lowDetail ? kLow : kFull);
            ComputeBounds(out);
            return true;
        }
    return false;
}

const std::vector<std::string>& MeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Builder& b : kBuilders)
            n.emplace_back(b.name);
        return n;
    }();
    return names;
}

MeshData BuildPit(float floorShade) {
    MeshData m;
    // The wall faces the axis (normals inward); the shade falls from the rim to the floor.
    Strip wall;
    for (int i = 0; i <= 6; ++i) {
        const float t = static_cast<float>(i) / 6;
        wall.push_back({1, -t, -1, 0});
    }
    const auto wallStart = m.vertices.size();
    Lathe(m, {wall}, 32);
    for (size_t i = wallStart; i < m.vertices.size(); ++i)
        m.vertices[i].shade = 1 + (floorShade - 1) * -m.vertices[i].position.y;
    const auto floorStart = m.vertices.size();
    Lathe(m, {{{0, -1, 0, 1}, {1, -1, 0, 1}}}, 32);
    for (size_t i = floorStart; i < m.vertices.size(); ++i)
        m.vertices[i].shade = floorShade;
    ComputeBounds(m);
    return m;
}

MeshLibrary::MeshLibrary() {
    for (const std::string& n : MeshNames())
        Resolve(n);
    pit_ = count();
    names_.emplace_back("#pit");
    meshes_.push_back(BuildPit());
    disc_ = Resolve("disc");
}

int MeshLibrary::Resolve(std::string_view name, bool* known) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            if (known) *known = true;
            return static_cast<int>(i);
        }
    MeshData m;
    if (!BuildMesh(name, m)) {
        if (known) *known = false;
        return 0; // the box: built first
    }
    if (known) *known = true;
    const int id = count();
    names_.emplace_back(name);
    meshes_.push_back(std::move(m));
    low_.push_back(id);
    MeshData low;
    BuildMesh(name, low, /*lowDetail=*/true);
    // A low version only where it saves something (a box has nothing to spare).
    if (low.indices.size() < meshes_[static_cast<size_t>(id)].indices.size()) {
        low_[static_cast<size_t>(id)] = count();
        names_.emplace_back("#low:" + std::string(name));
        meshes_.push_back(std::move(low));
        low_.push_back(count() - 1);
    }
    return id;
}

} // namespace sinkhole::render
