#include "platform/core/math.h"

#include <cmath>

namespace sinkhole {
namespace {
float Normalise360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
} // namespace

Quat QuatFromEuler(Vec3 e) {
    const Quat qx = glm::angleAxis(glm::radians(e.x), Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(glm::radians(e.y), Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(glm::radians(e.z), Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 EulerFromQuat(Quat q) {
    // M = Ry * Rx * Rz. Its third column is Ry*Rx*(0,0,1) = (sy*cx, -sx, cy*cx) and its second row
    // holds (cx*sz, cx*cz, -sx), which gives x, y and z apart from the gimbal case.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999995f) {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so put it all in y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Normalise360(glm::degrees(x)), Normalise360(glm::degrees(y)), Normalise360(glm::degrees(z))};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

} // namespace sinkhole
