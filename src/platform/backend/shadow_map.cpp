#include "platform/backend/shadow_map.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Vec3;

Vec3 shadowFocus(const Vec3& eye, const Vec3& forward, float ahead) {
    const Vec3 level{forward.x, 0, forward.z};
    const float len = level.length();
    if (!(len > 1e-3f)) return eye;
    // Down the view's slope towards the ground it looks at, by at most 10 m
    // (a camera that looks level or up keeps its height).
    const float drop = std::clamp(-forward.y / len * ahead, 0.0f, 10.0f);
    return eye + level * (ahead / len) - Vec3{0, drop, 0};
}

ShadowFit fitShadowMap(const Vec3& eye, const Vec3& forward, const Vec3& lightDirection, const ShadowSettings& s) {
    ShadowFit fit;
    const float dirLen = lightDirection.length();
    if (!(dirLen > 1e-6f) || !(s.radius > 0) || s.size < 2 || !std::isfinite(eye.x + eye.y + eye.z)) return fit;
    const Vec3 toward = lightDirection * (1.0f / dirLen);
    // Axes from the light alone (never from the camera), through the world's
    // origin: the texel grid stays where it is in the world. The map's up is
    // the world's up as the sun sees it, so a pole's or a corner's shadow
    // runs along a column of texels, without steps.
    const Vec3 up = std::fabs(toward.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    fit.lightView = Mat4::view({0, 0, 0}, engine::Quat::lookRotation(toward, up));
    fit.size = s.size;
    fit.radius = s.radius;
    fit.texel = 2 * s.radius / static_cast<float>(s.size);

    const Vec3 c = fit.lightView.transformPoint(shadowFocus(eye, forward, s.ahead));
    const float depthStep = 0.5f; // depth moves in steps too, so stored depths keep their rounding
    fit.centre = {std::round(c.x / fit.texel) * fit.texel, std::round(c.y / fit.texel) * fit.texel,
                  std::round(c.z / depthStep) * depthStep};
    const float r = s.radius, d = -fit.centre.z; // distance along the light
    const Mat4 proj = Mat4::orthographic(fit.centre.x - r, fit.centre.x + r, fit.centre.y - r, fit.centre.y + r,
                                         d - s.above, d + s.below);
    fit.viewProjection = proj * fit.lightView;
    fit.valid = true;
    return fit;
}

Vec3 ShadowFit::mapCoords(const Vec3& world) const {
    const Vec3 p = viewProjection.transformPoint(world); // orthographic: w stays 1
    return {p.x * 0.5f + 0.5f, p.y * 0.5f + 0.5f, p.z * 0.5f + 0.5f};
}

bool ShadowFit::touches(const Vec3& c, float r) const {
    if (!valid) return false;
    const Vec3 p = lightView.transformPoint(c);
    return std::fabs(p.x - centre.x) <= radius + r && std::fabs(p.y - centre.y) <= radius + r;
}

bool ShadowFit::covers(const Vec3& world, float margin) const {
    if (!valid) return false;
    const Vec3 m = mapCoords(world);
    const float inner = 0.5f * (1 - margin);
    return std::fabs(m.x - 0.5f) <= inner && std::fabs(m.y - 0.5f) <= inner && m.z >= 0 && m.z <= 1;
}

} // namespace backend
