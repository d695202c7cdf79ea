#pragma once
/// Vector types and the rotation conventions of the engine.
///
/// World units, y up, +z forward, +x right. Angles are degrees at every API boundary. Euler angles
/// apply z first, then x, then y (R = Ry * Rx * Rz), so Euler (0, 90, 0) turns +z into +x.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sinkhole {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// Rotation from Euler angles in degrees (z, then x, then y).
Quat QuatFromEuler(Vec3 eulerDegrees);
/// Euler angles in degrees of a rotation, each normalised to [0, 360).
Vec3 EulerFromQuat(Quat q);
/// Rotation by `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation that looks along `forward` with `up` as near the top as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};

} // namespace sinkhole
