#include "platform/backend/radar_map.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Vec3;

void RadarMap::draw(const RadarMapSchedule::Work& w, const DrawBand& draw) {
    if (!w.any()) return;
    const RadarMapSchedule::Map& m = schedule_.map(w.target);
    TextureTarget& t = targets_[w.target];
    if (!t.ensure(m.pixels, m.pixels)) {
        schedule_.reset();
        return;
    }
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (w.clear) {
        gl::Viewport(0, 0, m.pixels, m.pixels);
        gl::ClearColor(0.1f, 0.12f, 0.14f, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    constexpr int kBands = RadarMapSchedule::kBands;
    const int rows = m.pixels / kBands;
    const float halfHeight = m.halfSide / kBands;
    for (int k = w.firstBand; k < w.lastBand; ++k) {
        // Band 0 is the map's south edge, the texture's first rows.
        gl::Viewport(0, k * rows, m.pixels, rows);
        Band b;
        b.centre = m.centre;
        b.north = -m.halfSide + static_cast<float>(2 * k + 1) * halfHeight;
        b.halfHeight = halfHeight;
        b.aspect = static_cast<float>(kBands);
        draw(b);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    gl::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

GLuint RadarMap::texture() const {
    const int f = schedule_.front();
    return schedule_.map(f).valid ? targets_[f].color : 0;
}

Affine2 RadarMap::discToMap(engine::Vec2 c, float radius, const Vec3& player, float range, float heading) const {
    // A disc point d from the centre lies at player + (range / radius) *
    // (d.x * right + d.y * up) on the ground, up = (sin h, 0, cos h) and
    // right = (cos h, 0, -sin h); the map runs east along u and north
    // against v, over twice its half side.
    const RadarMapSchedule::Map& m = schedule_.map(schedule_.front());
    const float h = heading * engine::kDeg2Rad;
    const float q = range / std::max(radius, 1e-3f) / (2 * std::max(m.halfSide, 1e-3f));
    Affine2 t;
    t.a = q * std::cos(h), t.c = q * std::sin(h);
    t.b = q * std::sin(h), t.d = -q * std::cos(h);
    t.tx = 0.5f + (player.x - m.centre.x) / (2 * m.halfSide) - (t.a * c.x + t.c * c.y);
    t.ty = 0.5f - (player.z - m.centre.z) / (2 * m.halfSide) - (t.b * c.x + t.d * c.y);
    return t;
}

void RadarMap::release() {
    for (auto& t : targets_) t.release();
    schedule_.reset();
}

} // namespace backend
